#pragma once
// The CAPCard's pages as host files: the first page ejected goes to FILE, the next ones to
// FILE-2, FILE-3 … (the number before the extension: page.png, page-2.png). A name that ends
// in .png (in either case) gives 1-bit PNG files, any other name PBM (P4). A dot of toner is
// black: PBM 1, PNG 0.

#include <filesystem>
#include <span>
#include <string>

#include "platform/cap_card.h"

namespace talven::app {

class CardPageFiles final : public platform::CardPageWriter {
public:
    explicit CardPageFiles(std::filesystem::path file) : file_(std::move(file)) {}

    bool writePage(std::span<const std::uint8_t> rows, std::string& error) override;

    // The file page `number` (1 for the first) goes to.
    std::filesystem::path pageFile(int number) const;

private:
    std::filesystem::path file_;
    int written_ = 0;
};

}  // namespace talven::app
