// A program for the tests to run under tnems. It builds a virtual PC as talven does, with the
// driver address from talven's host options, so that it finds the driver the same way, then
// makes the calls its arguments name and prints one line for each:
//   driver            "tnems" when the driver found is a tnems's, "built-in" or "none"
//   ems:AX:BX:DX      an interrupt 67h call (hexadecimal): "AX BX DX" as it returns
//   open:NAME         a DOS open for reading: "handle H" or "error E"
//   info:H status:H close:H   the IOCTL queries and close of a handle
//   poke:OFFSET:BYTE  writes a byte into the page frame; peek:OFFSET prints one

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/host_options.h"
#include "platform/machine.h"
#include "platform/tnems_ems_client.h"

namespace {

using talven::platform::Machine;

std::vector<std::string> fields(const std::string& argument) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t colon = argument.find(':', start);
        out.push_back(argument.substr(start, colon - start));
        if (colon == std::string::npos) return out;
        start = colon + 1;
    }
}

std::uint16_t hex(const std::string& s) {
    return static_cast<std::uint16_t>(std::strtoul(s.c_str(), nullptr, 16));
}

void probe(Machine& machine, const std::vector<std::string>& f) {
    auto& dos = machine.dos();
    if (f[0] == "driver") {
        std::puts(machine.emsUnderTnems() ? "tnems" : machine.ems() ? "built-in" : "none");
    } else if (f[0] == "ems" && f.size() == 4) {
        auto* tnems = dynamic_cast<talven::platform::TnemsEmsClient*>(machine.ems());
        if (tnems == nullptr) {
            std::puts("no tnems");
            return;
        }
        const auto r = tnems->call({hex(f[1]), hex(f[2]), hex(f[3])});
        std::printf("%04X %04X %04X\n", r.ax, r.bx, r.dx);
    } else if (f[0] == "open" && f.size() == 2) {
        const auto opened = dos.open(f[1], talven::platform::access::kRead);
        if (opened.ok()) {
            std::printf("handle %04X\n", opened.value);
        } else {
            std::printf("error %d\n", static_cast<int>(opened.error));
        }
    } else if (f[0] == "info" && f.size() == 2) {
        const auto info = dos.deviceInformation(hex(f[1]));
        std::printf("info %04X error %d\n", info.value, static_cast<int>(info.error));
    } else if (f[0] == "status" && f.size() == 2) {
        const auto status = dos.outputStatus(hex(f[1]));
        std::printf("status %02X error %d\n", status.value, static_cast<int>(status.error));
    } else if (f[0] == "close" && f.size() == 2) {
        std::printf("close error %d\n", static_cast<int>(dos.close(hex(f[1]))));
    } else if (f[0] == "poke" && f.size() == 3 && machine.ems()) {
        machine.ems()->frame()[hex(f[1])] = static_cast<std::uint8_t>(hex(f[2]));
    } else if (f[0] == "peek" && f.size() == 2 && machine.ems()) {
        std::printf("%02X\n", machine.ems()->frame()[hex(f[1])]);
    } else {
        std::printf("? %s\n", f[0].c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    talven::platform::MachineConfig config;
    config.emsKB.reset();  // so that "none" means no tnems was found
    config.tnemsAddress = talven::app::tnemsDriverAddress();
    Machine machine(std::move(config));
    for (int i = 1; i < argc; ++i) probe(machine, fields(argv[i]));
    return 0;
}
