/*
 * Holds two constant tables and the rules that join them: a registry of file formats with their
 * header sizes and codec handlers, and the list of named choices a user sees, each pointing into
 * the registry by index. A choice's access class decides which commands offer it and whether it
 * carries a variant, such as a screen layout or a font slot. Control runs from the filtered list,
 * through the picked choice, to a dispatch that stores the variant in the codec state and yields
 * the registry index. Several choices can share an entry, so that stored state has to be set
 * before the codec runs.
 */
#include "files/format_registry.h"

#include "codecs/contract/uncompressed.h"
#include "codecs/gem_img.h"
#include "codecs/gif.h"
#include "codecs/img_family.h"
#include "codecs/macpaint.h"
#include "codecs/msp.h"
#include "codecs/pcx.h"
#include "codecs/sqz.h"
#include "codecs/tiff.h"
#include "core/system.h"
#include "draw/soft_font_typing.h"

namespace talven {

namespace {

// These names are positions in the registry table below and must move with its rows. The format
// list repeats the same positions as plain numbers, so inserting a row in the middle of the
// registry would silently redirect every later choice; new formats belong at the end.
constexpr std::uint8_t kEfsEntry = 1;
constexpr std::uint8_t kMspEntry = 2;
constexpr std::uint8_t kWipsEntry = 8;
constexpr std::uint8_t kMacEntry = 11;
constexpr std::uint8_t kSqzEntry = 12;
constexpr std::uint8_t kTiffEntry = 17;
constexpr std::uint8_t kGemEntry = 19;
constexpr std::uint8_t kSoftFontEntry = 29;
constexpr std::uint8_t kGifEntry = 31;
constexpr std::uint8_t kMacNoHeadEntry = 36;
constexpr std::uint8_t kTiffPackEntry = 38;

// Builds one row from its plain data. Handlers are not parameters: they keep the defaults of
// FormatEntry unless the reader is refused here or install() fills them in later.
constexpr FormatEntry entry(std::string_view tag, ReaderKind reader, bool writer,
                            std::uint16_t headerSize, TemplateKind templateKind,
                            std::uint16_t templateBytes, std::string_view format) {
    FormatEntry e;
    e.tag = tag;
    e.reader = reader;
    e.writer = writer;
    e.headerSize = headerSize;
    e.templateKind = templateKind;
    e.templateBytes = templateBytes;
    e.format = format;
    // Refused formats get real handlers instead of empty ones, so a caller can run the usual read
    // sequence and get a failure back. This matters for entry 6, which the list does offer, as
    // "MOUSE".
    if (reader == ReaderKind::NotSupported) {
        e.readHeader = notSupported;
        // A lambda without captures converts to a plain function pointer, which keeps the row
        // usable in a constant expression. The empty result is the body's counterpart of the false
        // that notSupported() returns for the header.
        e.readBody = [](System&) -> std::optional<std::uint16_t> { return std::nullopt; };
    }
    return e;
}

// The tag of entry 5 is "BAS" for every one of the nine screen layouts; the tags of entries 14
// and 32 are three blanks.
constexpr std::array<FormatEntry, kFormatEntries> kRegistry = [] {
    // The position of a row is its identity; the tag is not. "IMG" stands for entries 1, 8, 19 and
    // 20, and "PIC" for 6, 9, 15, 21 and 51, so a tag alone cannot lead back to an entry. The
    // table is built at compile time, so no start-up code can see it half filled, and an index
    // outside it in the steps below would stop the build.
    std::array<FormatEntry, kFormatEntries> r = {
        entry("PIG", ReaderKind::Codec, true, 18, TemplateKind::Bytes, 18,
              "Ricoh scanner image"),                                                           // 0
        entry("IMG", ReaderKind::Codec, true, 44, TemplateKind::Bytes, 44, "EFS image"),        // 1
        entry("MSP", ReaderKind::Codec, true, 32, TemplateKind::Bytes, 32, "Microsoft Paint"),  // 2
        entry("PGA", ReaderKind::NotSupported, false, 6, TemplateKind::None, 0,
              "(not offered)"),                                                            // 3
        entry("CUT", ReaderKind::Codec, true, 6, TemplateKind::Bytes, 6, "Dr. Halo CUT"),  // 4
        entry("BAS", ReaderKind::Codec, true, 7, TemplateKind::Bytes, 7,
              "BLOAD/BSAVE screen dumps, nine screen layouts"),  // 5
        entry("PIC", ReaderKind::NotSupported, false, 16, TemplateKind::None, 0,
              "Mouse Systems Paint (offered, refused)"),                                        // 6
        entry("RAS", ReaderKind::Codec, true, 0, TemplateKind::Bytes, 0, "RAS"),                // 7
        entry("IMG", ReaderKind::Codec, true, 512, TemplateKind::Bytes, 512, "Datacopy WIPS"),  // 8
        entry("PIC", ReaderKind::NotSupported, false, 19, TemplateKind::None, 0,
              "(not offered)"),                                                              // 9
        entry("RLE", ReaderKind::Codec, false, 3, TemplateKind::None, 0, "CompuServe RLE"),  // 10
        entry("MAC", ReaderKind::Codec, true, 128, TemplateKind::Bytes, 640,
              "MacPaint, best guess / with MacBinary header"),  // 11
        entry("SQZ", ReaderKind::Codec, true, 10, TemplateKind::Bytes, 10,
              "own compressed format"),  // 12
        entry("PCX", ReaderKind::Codec, true, 128, TemplateKind::Bytes, 128,
              "ZSoft PC Paintbrush"),  // 13
        entry("   ", ReaderKind::Codec, false, 0, TemplateKind::None, 0,
              "ASCII text, typed into the range"),                                       // 14
        entry("PIC", ReaderKind::Codec, false, 17, TemplateKind::None, 0, "Lotus PIC"),  // 15
        entry("HPG", ReaderKind::NotSupported, false, 0, TemplateKind::None, 0,
              "(not offered)"),  // 16
        entry("TIF", ReaderKind::Codec, true, 10, TemplateKind::Bytes, 10,
              "TIFF; writes uncompressed"),  // 17
        entry("RAW", ReaderKind::Codec, true, 4, TemplateKind::Bytes, 4,
              "BASIC PUT/GET block"),  // 18
        entry("IMG", ReaderKind::Codec, true, 16, TemplateKind::Bytes, 16,
              "GEM Paint image"),  // 19
        entry("IMG", ReaderKind::Codec, false, 6, TemplateKind::None, 0,
              "IBM Image Support Facility"),                                                // 20
        entry("PIC", ReaderKind::Codec, false, 7, TemplateKind::None, 0, "(not offered)"),  // 21
        entry("PI1", ReaderKind::Codec, false, 32, TemplateKind::None, 0,
              "DEGAS, uncompressed"),  // 22
        entry("SQZ", ReaderKind::Codec, false, 10, TemplateKind::None, 0,
              "SQZ font into font slot 1-4"),  // 23
        entry("PRN", ReaderKind::Codec, true, 2, TemplateKind::Bytes, 2,
              "PostScript image files"),  // 24
        entry("ART", ReaderKind::Codec, true, 8, TemplateKind::Bytes, 8,
              "PFS First Publisher ART"),  // 25
        entry("0??", ReaderKind::Codec, true, 0, TemplateKind::Bytes, 0,
              "EZ FAX / Complete FAX numbered files"),                                     // 26
        entry("DD", ReaderKind::Codec, false, 2, TemplateKind::None, 0, "(not offered)"),  // 27
        entry("CA", ReaderKind::Codec, false, 32, TemplateKind::None, 0, "Newsroom Pro"),  // 28
        entry("SFP", ReaderKind::Codec, false, 3, TemplateKind::None, 0,
              "HP soft font, for typing"),  // 29
        entry("PRN", ReaderKind::Codec, false, 0, TemplateKind::None, 0,
              "HP LaserJet printer output"),                                                // 30
        entry("GIF", ReaderKind::Codec, false, 13, TemplateKind::None, 0, "GIF"),           // 31
        entry("   ", ReaderKind::Codec, false, 3, TemplateKind::None, 0, "(not offered)"),  // 32
        entry("SFL", ReaderKind::None, true, 31, TemplateKind::Bytes, 31,
              "HP soft font letter"),  // 33
        entry("PDA", ReaderKind::Codec, false, 26, TemplateKind::None, 0,
              "Palantir scanner PDA"),  // 34
        entry("IFF", ReaderKind::Codec, true, 48, TemplateKind::Bytes, 48,
              "Amiga IFF ILBM (only reading is offered)"),  // 35
        entry("MAC", ReaderKind::None, true, 128, TemplateKind::Bytes, 0,
              "MacPaint without MacBinary header"),                                           // 36
        entry("SLD", ReaderKind::Codec, true, 31, TemplateKind::Bytes, 31, "AutoCAD slide"),  // 37
        entry("TIF", ReaderKind::None, true, 10, TemplateKind::Bytes, 10, "TIFF, PackBits"),  // 38
        entry("COM", ReaderKind::None, true, 5671, TemplateKind::Viewer, 0,
              "Self-displaying program"),  // 39
        entry("SYS", ReaderKind::None, true, 7248, TemplateKind::Viewer, 0,
              "Self-displaying start-up driver"),  // 40
        entry("DCX", ReaderKind::Codec, false, 256, TemplateKind::None, 0,
              "multi-page fax (DCX)"),  // 41
        entry("DAT", ReaderKind::Codec, false, 0, TemplateKind::None, 0,
              "Print Shop libraries"),  // 42
        entry("SHP", ReaderKind::Codec, false, 0, TemplateKind::None, 0,
              "NewsMaster libraries"),  // 43
        entry("WPG", ReaderKind::Codec, true, 16, TemplateKind::Bytes, 16,
              "WordPerfect graphics, bitmap only"),  // 44
        entry("001", ReaderKind::Codec, false, 2, TemplateKind::None, 0,
              "Print Power clip files"),                                                     // 45
        entry("PMG", ReaderKind::Codec, false, 24, TemplateKind::None, 0, "Printer Magic"),  // 46
        entry("CGM", ReaderKind::None, false, 256, TemplateKind::Bytes, 256,
              "(not offered)"),                                                            // 47
        entry("GEM", ReaderKind::None, true, 82, TemplateKind::Bytes, 82, "GEM DRAW"),     // 48
        entry("DXF", ReaderKind::None, true, 25, TemplateKind::Bytes, 25, "AutoCAD DXF"),  // 49
        entry("DXB", ReaderKind::None, true, 19, TemplateKind::Bytes, 19, "AutoCAD DXB"),  // 50
        entry("PIC", ReaderKind::Codec, false, 16, TemplateKind::None, 0,
              "Dr. Halo PIC, monochrome"),  // 51
    };
    // The codecs' handlers, each in the entries its format list choices stand for. Readers
    // without a readBody install a row decoder in their readHeader.
    const auto install = [&r](std::uint8_t index, ReadHeaderHandler readHeader,
                              WriteHeaderHandler writeHeader, ReadBodyHandler readBody,
                              WriteBodyHandler writeBody) {
        // All four handlers are replaced, including by null, so a second install() for the same
        // index would wipe out the first rather than add to it.
        FormatEntry& e = r[index];
        e.readHeader = readHeader;
        e.writeHeader = writeHeader;
        e.readBody = readBody;
        e.writeBody = writeBody;
    };
    // This format and the next two differ in their headers but share one body writer, so a change
    // to writeUncompressed reaches all three.
    install(kEfsEntry, efsReadHeader, efsWriteHeader, nullptr, writeUncompressed);
    install(kMspEntry, mspReadHeader, mspWriteHeader, nullptr, writeUncompressed);
    install(kWipsEntry, wipsReadHeader, wipsWriteHeader, wipsReadBody, writeUncompressed);
    // "MAC" reads entry 11 with its guesses; "MAC Head" writes it with a MacBinary header.
    install(kMacEntry, macPaintReadHeader, macBinaryWriteHeader, nullptr, macBinaryWriteBody);
    // Both directions have their own body handler here, so no row decoder is expected from the
    // header reader.
    install(kSqzEntry, sqzReadHeader, sqzWriteHeader, sqzReadBody, sqzWriteBody);
    install(kPcxEntry, pcxReadHeader, pcxWriteHeader, nullptr, pcxWriteBody);
    // "TIFF" reads entry 17 and "TIFF UNCOMP" writes it; "TIFF PACK" is entry 38.
    install(kTiffEntry, tiffReadHeader, tiffWriteHeader, tiffReadBody, tiffWriteBody);
    install(kGemEntry, gemReadHeader, gemWriteHeader, nullptr, gemWriteBody);
    // All four "SQZ FONT" choices arrive at this one entry; the body reader can tell them apart
    // only by the font slot that dispatchChoice() stores. The null writers match their access
    // classes, 21 to 24, which are not offered for saving.
    install(kSqzFontEntry, sqzFontReadHeader, nullptr, sqzFontReadBody, nullptr);
    // "HP SOFT FONT": the body handler is the typing, which ends the read.
    install(kSoftFontEntry, softFontReadHeader, nullptr, softFontReadBody, nullptr);
    // Reading only: the list's "GIF" choice has class 1, so SAVE does not lead here and the
    // writers can stay null.
    install(kGifEntry, gifReadHeader, nullptr, gifReadBody, nullptr);
    // The mirror case: writing only. The registry row says ReaderKind::None, and "MAC NoHead" has
    // class 2, so the null read handlers are not reached from a reading command's list.
    install(kMacNoHeadEntry, nullptr, macPaintWriteHeader, nullptr, macPaintWriteBody);
    // Only the writing side differs from entry 17. The one TIFF choice offered for reading has
    // index 17, so this entry needs no reader.
    install(kTiffPackEntry, nullptr, tiffPackWriteHeader, nullptr, tiffPackWriteBody);
    return r;
}();

// What the codecs read into the header buffer is what their entries give.
static_assert(kRegistry[kEfsEntry].headerSize == kEfsHeaderBytes);
// A codec's header constant and the size in its row are written down separately; these checks stop
// the build when only one of them is changed.
static_assert(kRegistry[kMspEntry].headerSize == kMspHeaderBytes);
static_assert(kRegistry[kWipsEntry].headerSize == kWipsHeaderBytes);
// Compares the 128 bytes read, not the row's template size, which is 640. The two may differ
// because one serves reading and the other writing.
static_assert(kRegistry[kMacEntry].headerSize == kMacBinaryHeaderBytes);
static_assert(kRegistry[kSqzEntry].headerSize == kSqzOpeningBytes);
// Entries 12 and 23 are checked against the same constant, so a change to the opening of the SQZ
// format has to be made in both rows.
static_assert(kRegistry[kSqzFontEntry].headerSize == kSqzOpeningBytes);
static_assert(kRegistry[kTiffEntry].headerSize == kTiffHeaderBytes);
static_assert(kRegistry[kGemEntry].headerSize == kGemHeaderBytes);
static_assert(kRegistry[kGifEntry].headerSize == kGifHeaderBytes);
static_assert(kRegistry[kSoftFontEntry].headerSize == kSoftFontOpeningBytes);

// Each row gives the access class, the registry index, the label and the description. The order is
// also the order on screen, and a row's index is what pickFormat() returns. A label's first
// character is what a typed letter is compared with, and its first 12 characters are what the grid
// shows, so "HP SOFT FONT" just fits. One entry may appear under several classes: index 17 is
// "TIFF" with class 1 for reading and "TIFF UNCOMP" with class 2 for saving.
constexpr std::array<FormatChoice, kFormatChoices> kFormatList = {{
    {2, 50, "ACAD DXB", "AutoCAD Binary Drawing Interchage Files"},                   // 0
    {2, 49, "ACAD DXF", "AutoCAD Drawing Interchage Files"},                          // 1
    {0, 37, "ACAD SLD", "AutoCAD SLD Slide files"},                                   // 2
    {1, 14, "ASCII", "ASCII text files"},                                             // 3
    {1, 35, "AMIGA IFF", "Amiga IFF Graphics files. Black and white."},               // 4
    {0, 25, "ART", "PFS First Publisher .ART files"},                                 // 5
    {0, 18, "BASIC", "FONTASY load block or BASIC PUT/GET files"},                    // 6
    {10, 5, "BLOAD CGA", "CGA B800 16K interlaced bload/bsave screens"},              // 7
    {11, 5, "BLOAD EGA", "EGA A000 32K 640*350 single plane bload/bsave screens"},    // 8
    {12, 5, "BLOAD AT&T", "AT&T B800 640*400 interlace 4 bload/bsave screens"},       // 9
    {13, 5, "BLOAD HERC", "Hercules B000 720*348 interlace 4 bload/bsave screens"},   // 10
    {14, 5, "BLOAD VGA", "VGA and similar modes 32k at A000 bload/bsave screens"},    // 11
    {15, 5, "BLOAD EEGA", "Enahanced EGA 640*480 modes - A000 bload/bsave screens"},  // 12
    {16, 5, "BLOAD 720", "Wide modes at A000, up to 48k bload/bsave screens"},        // 13
    {17, 5, "BLD 800*600", "SVGA 800*600 monochrome screens"},                        // 14
    {18, 5, "BLD 512*512", "SVGA 512*512 monochrome bload/bsave screens"},            // 15
    {2, 39, "COM", "Self Scrolling COM files"},                                       // 16
    {1, 41, "DCX", "Panasonic FAX partner FAX files"},                                // 17
    {1, 22, "DEGAS", "DEGAS Atari ST files. Uncompressed Only."},                     // 18
    {0, 1, "EFS", "EFS Image files internal to EFS"},                                 // 19
    {1, 26, "FAX", "EZ FAX and Complete FAX .001, etc"},                              // 20
    {0, 19, "GEM", "Digital Research GEM Image file (.IMG) created by GEM Paint"},    // 21
    {2, 48, "GEMDRAW", "Digital Research GEM DRAW file (.GEM)"},                      // 22
    {1, 31, "GIF", "Compuserve Graphics Interchange Format. 2,4 or 16 color only."},  // 23
    {0, 4, "HALO CUT", "Dr. Halo II & III CUT files"},                                // 24
    {1, 51, "HALO PIC", "Dr. Halo II & III PIC (Monochrome only) files"},             // 25
    {1, 30, "HP PRINTER", "Printer output files for HP LaserJet"},                    // 26
    {1, 29, "HP SOFT FONT", "Type to screen with HP Soft font"},                      // 27
    {2, 33, "HP LETTER", "Hewlett Packard Soft Font Letter"},                         // 28
    {1, 20, "IBM ISF", "IBM Image Support Facility 2 v1.00"},                         // 29
    {1, 15, "LOTUS PIC", "Lotus PIC files (Without text, color or fill)"},            // 30
    {1, 11, "MAC", "Best Guess Apple MacIntosh MacPaint format (READMACS)"},          // 31
    {2, 11, "MAC Head", "Apple MacPaint format with MacBinary Header"},               // 32
    {2, 36, "MAC NoHead", "Apple MacPaint format without MacBinary Header"},          // 33
    {20, 6, "MOUSE", "Mouse Systems Paint 1.00 format files"},                        // 34
    {0, 2, "MSP", "Microsoft Paint file (.MSP)"},                                     // 35
    {1, 43, "NEWSMASTER", "NewsMaster Graphics Libraries. (SHP files)"},              // 36
    {1, 28, "NEWSROOM PRO", "Newsroom Pro CA files (numbered files only)"},           // 37
    {0, 12, "SQZ", "Vandrel ultra-squished data format"},                             // 38
    {21, 23, "SQZ FONT 1", "Load SQZ Font 1"},                                        // 39
    {22, 23, "SQZ FONT 2", "Load SQZ Font 2"},                                        // 40
    {23, 23, "SQZ FONT 3", "Load SQZ Font 3"},                                        // 41
    {24, 23, "SQZ FONT 4", "Load SQZ Font 4"},                                        // 42
    {1, 34, "PDA", "Palantir Scanner PDA files"},                                     // 43
    {0, 0, "PIG", "Ricoh IS30 Scanner Pixel Image Generation files"},                 // 44
    {1, 46, "PMG", "Printer Magic .PMG Files"},                                       // 45
    {0, 24, "POST SCRIPT", "Post Script files, image type only"},                     // 46
    {1, 45, "PRINT POWER", "Print Power clip files - Currently testing"},             // 47
    {1, 42, "PRINT SHOP", "PRINT SHOP Graphics Libraries. (DAT Libraries)"},          // 48
    {0, 7, "RAS", "Show file RAS format"},                                            // 49
    {1, 10, "RLE", "Run Length Encoded Files from Compuserve"},                       // 50
    {2, 40, "SYS", "Graphics Startup SYS Files"},                                     // 51
    {1, 17, "TIFF", "Aldus - Microsoft TIFF files"},                                  // 52
    {2, 17, "TIFF UNCOMP", "Aldus - Microsoft TIFF files- Uncompressed"},             // 53
    {2, 38, "TIFF PACK", "TIFF Pacbits compression"},                                 // 54
    {0, 8, "WIPS", "Datacopy Corp.  WIPS Files"},                                     // 55
    {0, 44, "WPG", "Word Perfect 5.0 WPG files. (Bitmap Data Only)"},                 // 56
    {0, 13, "ZSOFT PCX", "ZSOFT PC Paintbrush PCX or PCC files"},                     // 57
}};

// Kept apart from the list above, so offeredChoices() does not visit these. Their class 4 is also
// turned down by offeredIn(), so moving a row into the list would not be enough to offer it; its
// class would have to change too.
constexpr std::array<FormatChoice, 4> kUnoffered = {{
    {4, 47, "CGM", "Computer Graphics Meta Files"},
    {4, 27, "DOODLE", "Commodore 64 Doodle file"},
    {4, 16, "HPGL", "Hewlett Packard Graphics Language Plotter Files"},
    {4, 3, "PGA", "IBM Professional Graphics Adapter files"},
}};

}  // namespace

// Touches no state and reports failure, which makes it fit for any entry whose format is to be
// refused at the header.
bool notSupported(System&) {
    return false;
}

const std::array<FormatEntry, kFormatEntries>& formatRegistry() {
    return kRegistry;
}

// The checked access throws std::out_of_range for an index of 52 or more instead of reading past
// the table. The reference points into constant storage, so it stays valid for the whole run.
const FormatEntry& formatEntry(std::uint8_t index) {
    return kRegistry.at(index);
}

// A view of the constant table, not a copy; its indexes are the ones kept in OfferedChoices and
// may be used with it at any time.
std::span<const FormatChoice, kFormatChoices> formatList() {
    return kFormatList;
}

std::span<const FormatChoice, 4> unofferedFormatChoices() {
    return kUnoffered;
}

// Classes 0, 10 to 18 and 20 suit every command; 1 and 21 to 24 only reading; 2 only saving. With
// the present table that gives 24 choices for all commands, 24 more for reading and 10 more for
// SAVE, or 48 and 34 in total, both within the 56 cells of the grid.
bool offeredIn(const FormatChoice& choice, FileCommand command) {
    // MERGE and INFO count as reading along with READ, so the three get identical lists. That is
    // what lets READ and INFO share one remembered position.
    const bool reading = command != FileCommand::Save;
    const std::uint8_t c = choice.accessClass;
    if (c == 0 || c == 20 || (c >= 10 && c <= 18)) return true;
    if (c == 1 || (c >= 21 && c <= 24)) return reading;
    if (c == 2) return !reading;
    // Numbers in the gaps, such as 3 or 19, and those above 24 are offered nowhere, so a new class
    // stays hidden until a test above admits it.
    return false;
}

// Collects indexes in ascending order, so the offered list keeps the table's order without gaps.
// For READ the first two rows are for saving only, which makes `positions[0]` 2 ("ACAD SLD") and
// `positions[1]` 3 ("ASCII").
OfferedChoices offeredChoices(FileCommand command) {
    OfferedChoices list;
    for (std::size_t i = 0; i < kFormatList.size(); ++i) {
        if (offeredIn(kFormatList[i], command)) {
            // The count serves as the next free place and is raised only after the write. The
            // narrowing loses nothing, as the highest index is 57.
            list.positions[list.count++] = static_cast<std::uint8_t>(i);
        }
    }
    return list;
}

// Turns a choice into the entry to use and the way to use it. It does not ask whether the choice
// suits the command; that was settled when the list was filtered.
Dispatch dispatchChoice(System& system, const FormatChoice& choice) {
    const std::uint8_t c = choice.accessClass;
    if (c >= 10 && c <= 18) {
        // Nine choices return the same entry, so the layout stored here is all that still
        // separates them. "BLOAD HERC" has class 13 and gives layout 3; the range runs from 0 for
        // class 10 to 8 for class 18.
        system.codec.screenLayout = static_cast<std::uint8_t>(c - 10);
        return {kScreenDumpEntry, ChoiceUse::ScreenDump};
    }
    if (c >= 21 && c <= 24) {
        // Slots count from 0 here although the labels count from 1: "SQZ FONT 1" has class 21 and
        // gives slot 0, "SQZ FONT 4" has class 24 and gives slot 3.
        system.codec.fontSlot = static_cast<std::uint8_t>(c - 21);
        return {kSqzFontEntry, ChoiceUse::FontSlot};
    }
    // The layout and the font slot are left as an earlier choice set them, so they mean something
    // only when the returned use is ScreenDump or FontSlot. Class 20 also ends here, which takes
    // "MOUSE" to entry 6 and its refusing handlers.
    return {choice.formatIndex, ChoiceUse::Normal};
}

}  // namespace talven
