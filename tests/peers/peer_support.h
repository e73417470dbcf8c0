#pragma once
// What the peer tests need around the tools they run as black boxes: finding and running a tool,
// and netpbm files (PBM, PGM, PPM) to hand them pictures and to read back what they decoded.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/run_program.h"

namespace talven::test {

// The tool's path, or nothing when it is not installed. ImageMagick's convert is taken from
// /usr/bin when it is there: an earlier entry on PATH may be a stand-in for it.
inline std::optional<std::string> findTool(const std::string& name) {
    if (name == "convert" && std::filesystem::exists("/usr/bin/convert")) return "/usr/bin/convert";
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate.string();
        start = end + 1;
    }
    return std::nullopt;
}

// Runs a shell command line; true when it exits with status 0.
inline bool runTool(const std::string& command) {
    return std::system((command + " 2>/dev/null").c_str()) == 0;
}

inline std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// The command with every "{file}" and "{ref}" replaced by the quoted paths.
inline std::string substitute(std::string command, const std::filesystem::path& file,
                              const std::filesystem::path& ref) {
    for (const auto& [key, value] :
         {std::pair<std::string, std::string>{"{file}", quoted(file)}, {"{ref}", quoted(ref)}}) {
        for (std::size_t at = command.find(key); at != std::string::npos;
             at = command.find(key, at + value.size())) {
            command.replace(at, key.size(), value);
        }
    }
    return command;
}

// A decoded netpbm picture as RGB triples (PBM: black 0, white 255).
struct Pnm {
    int width = 0;
    int height = 0;
    std::vector<std::array<std::uint8_t, 3>> pels;

    const std::array<std::uint8_t, 3>& at(int x, int y) const {
        return pels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)];
    }
    bool white(int x, int y) const { return at(x, y)[0] != 0; }
};

// Decodes the raw formats P4, P5 and P6 with a maximum value of at most 255.
inline std::optional<Pnm> decodePnm(std::string_view b) {
    std::size_t pos = 0;
    auto skipSpace = [&] {
        while (pos < b.size()) {
            if (b[pos] == '#') {
                while (pos < b.size() && b[pos] != '\n') ++pos;
            } else if (b[pos] == ' ' || b[pos] == '\n' || b[pos] == '\r' || b[pos] == '\t') {
                ++pos;
            } else {
                break;
            }
        }
    };
    auto number = [&]() -> int {
        skipSpace();
        int v = 0;
        while (pos < b.size() && b[pos] >= '0' && b[pos] <= '9') v = v * 10 + (b[pos++] - '0');
        return v;
    };
    if (b.size() < 3 || b[0] != 'P') return std::nullopt;
    const char kind = b[1];
    pos = 2;
    Pnm p;
    p.width = number();
    p.height = number();
    const int maxval = kind == '4' ? 1 : number();
    ++pos;  // the one white-space byte before the data
    if (p.width <= 0 || p.height <= 0 || maxval <= 0 || maxval > 255) return std::nullopt;
    const auto w = static_cast<std::size_t>(p.width);
    const auto h = static_cast<std::size_t>(p.height);
    p.pels.resize(w * h);
    auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(b[i]); };
    auto scaled = [&](std::size_t i) { return static_cast<std::uint8_t>(byte(i) * 255 / maxval); };
    if (kind == '4') {
        const std::size_t rowBytes = (w + 7) / 8;
        if (b.size() < pos + rowBytes * h) return std::nullopt;
        for (std::size_t y = 0; y < h; ++y) {
            for (std::size_t x = 0; x < w; ++x) {
                const bool black = (byte(pos + y * rowBytes + x / 8) >> (7 - x % 8) & 1) != 0;
                const std::uint8_t v = black ? 0 : 255;
                p.pels[y * w + x] = {v, v, v};
            }
        }
    } else if (kind == '5') {
        if (b.size() < pos + w * h) return std::nullopt;
        for (std::size_t i = 0; i < w * h; ++i) {
            const std::uint8_t v = scaled(pos + i);
            p.pels[i] = {v, v, v};
        }
    } else if (kind == '6') {
        if (b.size() < pos + 3 * w * h) return std::nullopt;
        for (std::size_t i = 0; i < w * h; ++i) {
            p.pels[i] = {scaled(pos + 3 * i), scaled(pos + 3 * i + 1), scaled(pos + 3 * i + 2)};
        }
    } else {
        return std::nullopt;
    }
    return p;
}

// Reads a raw netpbm file, as decodePnm.
inline std::optional<Pnm> readPnm(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return decodePnm(bytes);
}

// A raw PBM of `width` x `height` pels, black where `white` says not.
inline std::string pbmOf(int width, int height, const std::function<bool(int, int)>& white) {
    std::string pbm = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    for (int y = 0; y < height; ++y) {
        for (int byte = 0; byte < (width + 7) / 8; ++byte) {
            std::uint8_t b = 0;
            for (int bit = 0; bit < 8; ++bit) {
                const int x = byte * 8 + bit;
                if (x < width && !white(x, y)) b |= static_cast<std::uint8_t>(0x80 >> bit);
            }
            pbm += static_cast<char>(b);
        }
    }
    return pbm;
}

inline void writeBytes(const std::filesystem::path& path, const std::string& head,
                       const std::vector<std::uint8_t>& data) {
    std::ofstream out(path, std::ios::binary);
    out.write(head.data(), static_cast<std::streamsize>(head.size()));
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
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

// A raw netpbm picture as white and black pels: PBM as it is, PGM and PPM white where the mean
// of the channels is half the scale or more.
inline std::optional<PelPicture> parsePnm(const std::string& bytes) {
    const std::optional<Pnm> pnm = decodePnm(bytes);
    if (!pnm) return std::nullopt;
    const bool colour = bytes[1] == '6';
    PelPicture p;
    p.width = pnm->width;
    p.height = pnm->height;
    for (const std::array<std::uint8_t, 3>& rgb : pnm->pels) {
        if (bytes[1] == '4') {
            p.white.push_back(rgb[0] != 0);
        } else {
            const unsigned channels = colour ? 3 : 1;
            const unsigned sum = colour ? unsigned{rgb[0]} + rgb[1] + rgb[2] : rgb[0];
            p.white.push_back(sum / channels >= 128);
        }
        if (colour) p.colour.push_back(std::uint32_t{rgb[0]} << 16 | rgb[1] << 8 | rgb[2]);
    }
    return p;
}

}  // namespace talven::test
