#include "files/header_check.h"

#include <algorithm>

#include "core/file_access.h"
#include "core/system.h"
#include "core/unwinds.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr int kResultX = 20;
constexpr int kResultY = 32;
constexpr std::size_t kMacNameChars = 11;

using Header = std::span<const std::uint8_t, kCheckedHeaderBytes>;

bool allZero(Header h, std::size_t from, std::size_t to) {
    return std::all_of(h.begin() + static_cast<std::ptrdiff_t>(from),
                       h.begin() + static_cast<std::ptrdiff_t>(to) + 1,
                       [](std::uint8_t b) { return b == 0; });
}

bool isNameLetter(std::uint8_t c) {
    return c >= 'A' && c <= 'z';
}

bool startsWith(Header h, std::string_view bytes) {
    return std::equal(bytes.begin(), bytes.end(), h.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

// MacBinary: a version byte of at most 1 (taken as signed), a file name and a file type that
// begin with letters, no resource fork.
bool macBinaryHeader(Header h) {
    return static_cast<std::int8_t>(h[0]) <= 1 && isNameLetter(h[2]) && isNameLetter(h[65]) &&
           allZero(h, 87, 90);
}

// A MacPaint header: a version word of 0 to 5 (its high bytes zero) at the start.
bool macPaintHeaderAt(Header h, std::size_t at) {
    return h[at] == 0 && h[at + 1] == 0 && h[at + 2] == 0 && h[at + 3] <= 5;
}

std::string macName(Header h) {
    std::string name;
    for (std::size_t i = 2; i < 2 + kMacNameChars && h[i] != 0; ++i) {
        name += static_cast<char>(h[i]);
    }
    name.resize(kMacNameChars, ' ');
    return name;
}

struct Signature {
    std::string_view bytes;
    const char* result;
};

using namespace std::string_view_literals;

// The signatures, tried in this order; the first that matches names the format.
constexpr Signature kSignatures[] = {
    {"DanM"sv, kCheckMsp},
    {"\x00\x01\x00\x08"sv, kCheckGem},
    {"\x1B\x47"sv, kCheckRle},
    {"\x0A\x02\x01"sv, kCheckPcx},
    {"QZT"sv, kCheckSqz},
    {"\xFD\x00\xB8"sv, kCheckBload},
    {"\xFF\xFF"sv, kCheckWips},
    {"\xFE\x00\xB8"sv, kCheckPcPaint150},
    {"\x34\x12"sv, kCheckPcPaint200},
};
constexpr std::string_view kLotusSignature =
    "\x01\x00\x00\x00\x01\x00\x08\x00\x44\x00\x00\x00\x00\x0C\x7F\x09\x06"sv;

}  // namespace

std::string recogniseHeader(Header h) {
    if (allZero(h, 2, 65)) return kCheckMacZeroes;
    if (macBinaryHeader(h)) {
        if (macPaintHeaderAt(h, 128)) return kCheckMacName + macName(h);
        // A MacBinary file of another kind: only the signatures can tell.
    } else if (macPaintHeaderAt(h, 0)) {
        return kCheckMacNoHeader;
    }

    for (const Signature& s : kSignatures) {
        if (startsWith(h, s.bytes)) return s.result;
    }
    // The ISF test looks at the byte that byte 1 points to; past the bytes read it fails.
    const std::size_t isfMark = std::size_t{h[1]} + 2;
    if (h[0] == 0x70 && isfMark < h.size() && h[isfMark] == 0x91) return kCheckIsf;
    if (startsWith(h, kLotusSignature)) return kCheckLotus;
    return kCheckUnknown;
}

void checkCommand(System& system, const std::function<bool(System&)>& browse) {
    if (!browse(system)) endCommand();
    const std::string_view path = fileSpecPath(system);
    const std::size_t nameStart = path.find_last_of(":\\");
    if (path.empty() || (nameStart != std::string_view::npos && nameStart + 1 == path.size())) {
        endCommand();
    }

    std::string result;
    if (!openFile(system)) {
        result = kCheckOpenError;
    } else {
        std::array<std::uint8_t, kCheckedHeaderBytes> header{};
        std::uint16_t count = 0;
        result = readBlock(system, header, count) ? recogniseHeader(header) : kCheckReadError;
    }
    setTextCursor(system, kResultX, kResultY, kResultX);
    showBox(system, result);
    closeFile(system);
    endCommand();
}

}  // namespace talven
