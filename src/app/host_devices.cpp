#include "app/host_devices.h"

#include <cstdio>
#include <memory>

#include "app/card_page_files.h"
#include "app/paper_scanner.h"
#include "platform/sane_scanner.h"

namespace talven::app {

std::optional<std::string> installHostDevices(const HostOptions& options,
                                              platform::MachineConfig& machine) {
    const ScannerChoice& scanner = options.scanner;
    switch (scanner.kind) {
        case ScannerChoice::Kind::None:
            machine.scanner.reset();
            break;
        case ScannerChoice::Kind::TestSheet:
            machine.scanner = std::make_shared<PaperScanner>(testSheet(), kDefaultPaperDpi);
            break;
        case ScannerChoice::Kind::File: {
            auto paper = std::make_shared<PaperScanner>(
                scanner.file, scanner.dpi, [](const std::string& line) {
                    std::fprintf(stderr, "talven: %s\n", line.c_str());
                });
            if (paper->loadError()) return "--scanner: " + *paper->loadError();
            machine.scanner = std::move(paper);
            break;
        }
        case ScannerChoice::Kind::Sane: {
            std::string error;
            std::optional<std::string> device;
            if (!scanner.saneDevice.empty()) device = scanner.saneDevice;
            std::shared_ptr<platform::ScannerBackEnd> sane =
                platform::makeSaneScanner(device, error);
            if (!sane) return "--scanner: " + error;
            machine.scanner = std::move(sane);
            break;
        }
    }
    if (options.capCard) {
        platform::CapCardConfig card;
        card.writer = std::make_shared<CardPageFiles>(options.capCard->file);
        card.port = options.capCard->port;
        machine.capCard = std::move(card);
    }
    return std::nullopt;
}

}  // namespace talven::app
