#pragma once
// What the peer tests need around the tools they run as black boxes: finding a tool on the
// PATH, and reading the PBM, PGM and PPM pictures the tools write.

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_program.h"

namespace talven::test {

// The tool's full path, or nothing when it is not installed.
inline std::optional<std::string> findTool(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
    }
    return std::nullopt;
}

// ImageMagick's convert, if the real one is there (a stand-in of the same name may be first on
// the PATH).
inline std::optional<std::string> findImageMagick() {
    for (const std::string& candidate :
         {std::string("/usr/bin/convert"), findTool("convert").value_or("")}) {
        if (candidate.empty()) continue;
        const ProgramResult r = runProgram({candidate, "-version"});
        if (r.exitCode == 0 && r.out.find("Version: ImageMagick") != std::string::npos) {
            return candidate;
        }
    }
    return std::nullopt;
}

// A picture as white (true) and black pels; grey and colour pels count as white from half the
// scale up.
struct PelPicture {
    int width = 0;
    int height = 0;
    std::vector<bool> white;
    // Each pel's colour for PPM input (0xRRGGBB), empty otherwise.
    std::vector<std::uint32_t> colour;

    bool at(int x, int y) const {
        return white[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                     static_cast<std::size_t>(x)];
    }
};

inline std::optional<PelPicture> parsePnm(const std::string& bytes) {
    std::size_t pos = 0;
    auto skip = [&] {
        while (pos < bytes.size()) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
                ++pos;
            } else {
                return;
            }
        }
    };
    auto number = [&]() -> long {
        skip();
        long v = 0;
        bool any = false;
        while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos]))) {
            v = v * 10 + (bytes[pos++] - '0');
            any = true;
        }
        return any ? v : -1;
    };
    if (bytes.size() < 2 || bytes[0] != 'P') return std::nullopt;
    const char kind = bytes[1];
    pos = 2;
    PelPicture p;
    p.width = static_cast<int>(number());
    p.height = static_cast<int>(number());
    if (p.width <= 0 || p.height <= 0) return std::nullopt;
    long maxval = 1;
    if (kind == '5' || kind == '6') maxval = number();
    ++pos;
    const auto count = static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height);
    p.white.resize(count);
    auto byteAt = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[pos + i]); };
    if (kind == '4') {
        const std::size_t rowBytes = (static_cast<std::size_t>(p.width) + 7) / 8;
        if (pos + rowBytes * static_cast<std::size_t>(p.height) > bytes.size()) return std::nullopt;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                const std::uint8_t b = byteAt(static_cast<std::size_t>(y) * rowBytes +
                                              static_cast<std::size_t>(x / 8));
                p.white[static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width) +
                        static_cast<std::size_t>(x)] = ((b >> (7 - x % 8)) & 1) == 0;
            }
        }
        return p;
    }
    if ((kind != '5' && kind != '6') || maxval != 255) return std::nullopt;
    const std::size_t channels = kind == '6' ? 3 : 1;
    if (pos + count * channels > bytes.size()) return std::nullopt;
    if (kind == '6') p.colour.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        unsigned sum = 0;
        std::uint32_t rgb = 0;
        for (std::size_t c = 0; c < channels; ++c) {
            sum += byteAt(i * channels + c);
            rgb = rgb << 8 | byteAt(i * channels + c);
        }
        p.white[i] = sum / channels >= 128;
        if (kind == '6') p.colour[i] = rgb;
    }
    return p;
}

}  // namespace talven::test
