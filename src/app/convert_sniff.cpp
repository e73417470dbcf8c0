#include "app/convert_sniff.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codecs/amiga_iff.h"
#include "codecs/compuserve_rle.h"
#include "codecs/dcx.h"
#include "codecs/degas.h"
#include "codecs/halo_pic.h"
#include "codecs/ibm_isf.h"
#include "codecs/screen_dump.h"
#include "codecs/simple_raster.h"
#include "codecs/wpg.h"
#include "draw/lotus_pic.h"

namespace talven::app {

namespace {

using Head = std::span<const std::uint8_t>;

std::uint16_t le16(Head h, std::size_t at) {
    return at + 1 < h.size() ? static_cast<std::uint16_t>(h[at] | h[at + 1] << 8) : 0;
}
std::uint16_t be16(Head h, std::size_t at) {
    return at + 1 < h.size() ? static_cast<std::uint16_t>(h[at] << 8 | h[at + 1]) : 0;
}
bool startsWith(Head h, std::string_view text, std::size_t at = 0) {
    return h.size() >= at + text.size() &&
           std::memcmp(h.data() + at, text.data(), text.size()) == 0;
}
Evidence strongIf(bool yes) {
    return yes ? Evidence::Strong : Evidence::None;
}

// ZSoft's manufacturer byte 10, a version the format has, run-length encoding, a bit depth
// and a window whose corners are in order.
Evidence pcx(Head h, std::uintmax_t) {
    if (h.size() < 128 || h[0] != 10) return Evidence::None;
    const std::uint8_t version = h[1];
    const bool knownVersion = version == 0 || (version >= 2 && version <= 5);
    const std::uint8_t bits = h[3];
    const bool knownDepth = bits == 1 || bits == 2 || bits == 4 || bits == 8;
    return strongIf(knownVersion && h[2] == 1 && knownDepth && le16(h, 8) >= le16(h, 4) &&
                    le16(h, 10) >= le16(h, 6));
}

Evidence tiff(Head h, std::uintmax_t) {
    return strongIf(startsWith(h, std::string_view("II*\0", 4)) ||
                    startsWith(h, std::string_view("MM\0*", 4)));
}

Evidence gif(Head h, std::uintmax_t) {
    return strongIf(startsWith(h, "GIF87a") || startsWith(h, "GIF89a"));
}

// GEM's header words, big-endian: a version, a header of at least eight words, one to eight
// planes, a pattern length of one to eight bytes, a width and a height.
Evidence gem(Head h, std::uintmax_t size) {
    if (h.size() < 16) return Evidence::None;
    const std::uint16_t headerWords = be16(h, 2);
    const std::uint16_t planes = be16(h, 4);
    const std::uint16_t pattern = be16(h, 6);
    return strongIf(be16(h, 0) >= 1 && be16(h, 0) <= 3 && headerWords >= 8 && headerWords <= 64 &&
                    planes >= 1 && planes <= 8 && pattern >= 1 && pattern <= 8 && be16(h, 12) > 0 &&
                    be16(h, 14) > 0 && size > std::uintmax_t{headerWords} * 2);
}

// EFS: the rows twice, the width and its bytes agreeing, and the word 1.
Evidence efs(Head h, std::uintmax_t) {
    if (h.size() < 44) return Evidence::None;
    const std::uint16_t rows = le16(h, 30);
    const std::uint16_t width = le16(h, 32);
    return strongIf(rows > 0 && width > 0 && le16(h, 34) == (width + 7) / 8 && le16(h, 36) == 1 &&
                    le16(h, 40) == rows);
}

// WIPS: the word FFFFh, then rows, bytes per row and a width in pels that fits them (fax
// files, too, may start with FFh bytes).
Evidence wips(Head h, std::uintmax_t size) {
    const std::uint16_t rowBytes = le16(h, 8);
    const std::uint32_t width = le16(h, 14);
    return strongIf(h.size() >= 16 && le16(h, 0) == 0xFFFF && le16(h, 6) > 0 && rowBytes > 0 &&
                    width > 8u * rowBytes - 8 && width <= 8u * rowBytes && size >= 512);
}

// MacPaint behind a MacBinary header (the file type PNTG), or bare: three zero bytes and a
// version, and room for the header.
Evidence macPaint(Head h, std::uintmax_t size) {
    if (h.size() >= 128 && h[0] == 0 && h[1] >= 1 && h[1] <= 63 && startsWith(h, "PNTG", 65)) {
        return Evidence::Strong;
    }
    if (h.size() >= 4 && h[0] == 0 && h[1] == 0 && h[2] == 0 && h[3] <= 5 && size > 512) {
        return Evidence::Weak;
    }
    return Evidence::None;
}

Evidence msp(Head h, std::uintmax_t) {
    return strongIf(startsWith(h, "DanM"));
}

// SQZ's opening block: "QZT" and the kind byte of a picture.
Evidence sqz(Head h, std::uintmax_t) {
    return strongIf(startsWith(h, "QZT") && h.size() > 5 && h[5] == 0x10);
}

Evidence postScript(Head h, std::uintmax_t) {
    return strongIf(startsWith(h, "%!"));
}

// LaserJet output starts with a printer command: a reset or a raster command.
Evidence hpPrinter(Head h, std::uintmax_t) {
    if (h.empty() || h[0] != 0x1B) return Evidence::None;
    return startsWith(h,
                      "\x1b"
                      "E") ||
                   startsWith(h, "\x1b*")
               ? Evidence::Strong
               : Evidence::Weak;
}

Evidence degas(Head h, std::uintmax_t size) {
    return strongIf(looksLikeDegas(h, size));
}

// Newsroom Pro's "T" and a file exactly as long as its header and rows say.
Evidence newsroomPro(Head h, std::uintmax_t size) {
    return strongIf(looksLikeNewsroomPro(h, size));
}

// BLOAD's FDh byte with the segment, offset and length of one screen layout.
Evidence screenDump(Head h, std::uintmax_t) {
    return strongIf(screenDumpLayoutOf(h).has_value());
}

// IFF's FORM with the ILBM type and its BMHD.
Evidence ilbm(Head h, std::uintmax_t) {
    return strongIf(looksLikeIlbm(h));
}

// Lotus's 17-byte header, byte for byte.
Evidence lotusPic(Head h, std::uintmax_t) {
    return strongIf(looksLikeLotusPic(h));
}

// Dr. Halo's "AH" and a screen mode it has.
Evidence haloPic(Head h, std::uintmax_t) {
    return strongIf(looksLikeHaloPic(h));
}

// WordPerfect's FFh "WPC".
Evidence wpg(Head h, std::uintmax_t) {
    return strongIf(looksLikeWpg(h));
}

// DCX's magic number 987654321.
Evidence dcx(Head h, std::uintmax_t) {
    return strongIf(looksLikeDcx(h));
}

// CompuServe RLE's ESC "G" "H" or ESC "G" "M".
Evidence compuServeRle(Head h, std::uintmax_t) {
    return strongIf(looksLikeCompuServeRle(h));
}

// IBM ISF's 0470h and a record it knows.
Evidence ibmIsf(Head h, std::uintmax_t) {
    return strongIf(looksLikeIbmIsf(h));
}

struct Test {
    FormatId id;
    Evidence (*evidence)(Head, std::uintmax_t);
};
constexpr std::array<Test, 21> kTests = {{
    {FormatId::Tiff, tiff},
    {FormatId::Gif, gif},
    {FormatId::Msp, msp},
    {FormatId::Sqz, sqz},
    {FormatId::PostScript, postScript},
    {FormatId::Pcx, pcx},
    {FormatId::MacPaint, macPaint},
    {FormatId::GemImage, gem},
    {FormatId::Wips, wips},
    {FormatId::Efs, efs},
    {FormatId::HpPrinter, hpPrinter},
    {FormatId::ScreenDump, screenDump},
    {FormatId::Degas, degas},
    {FormatId::NewsroomPro, newsroomPro},
    {FormatId::AmigaIff, ilbm},
    {FormatId::LotusPic, lotusPic},
    {FormatId::HaloPic, haloPic},
    {FormatId::Wpg, wpg},
    {FormatId::Dcx, dcx},
    {FormatId::Rle, compuServeRle},
    {FormatId::IbmIsf, ibmIsf},
}};

}  // namespace

bool sniffs(FormatId id) {
    return std::any_of(kTests.begin(), kTests.end(), [id](const Test& t) { return t.id == id; });
}

Evidence evidenceFor(FormatId id, std::span<const std::uint8_t> head, std::uintmax_t fileSize) {
    for (const Test& t : kTests) {
        if (t.id == id) return t.evidence(head, fileSize);
    }
    return Evidence::None;
}

std::vector<Sniffed> sniffContent(std::span<const std::uint8_t> head, std::uintmax_t fileSize) {
    std::vector<Sniffed> found;
    if (startsWith(head, "\x89PNG\r\n\x1a\n")) {
        found.push_back({SniffedKind::Png, FormatId::Pcx, Evidence::Strong});
    }
    if (head.size() >= 3 && head[0] == 'P' && (head[1] == '1' || head[1] == '4') &&
        (head[2] == ' ' || head[2] == '\t' || head[2] == '\n' || head[2] == '\r' ||
         head[2] == '#')) {
        found.push_back({SniffedKind::Pbm, FormatId::Pcx, Evidence::Strong});
    }
    for (const Test& t : kTests) {
        const Evidence e = t.evidence(head, fileSize);
        if (e == Evidence::None) continue;
        const std::uint8_t layout =
            t.id == FormatId::ScreenDump ? screenDumpLayoutOf(head).value_or(0) : 0;
        found.push_back({SniffedKind::Registry, t.id, e, layout});
    }
    std::stable_sort(found.begin(), found.end(), [](const Sniffed& a, const Sniffed& b) {
        return static_cast<int>(a.evidence) > static_cast<int>(b.evidence);
    });
    return found;
}

}  // namespace talven::app
