/*
 * Builds, at compile time, the constant table that gives the file commands each format's
 * extension, header sizes, reading and writing abilities and handler functions. The facts are
 * written by hand in kEntries, where every row also carries its FormatId. formatEntryOf turns each
 * row into the FormatEntry that callers see, dropping the id, so that from then on a format is
 * known only by its position in kRegistry. Static assertions therefore check the row order, the
 * pairing of refused formats with the refusing handlers, and many of the sizes against the codecs'
 * own constants. Both lookup functions at the end hand out references into that one table, which
 * nothing changes while the program runs.
 */
#include "files/format_registry.h"

#include <array>
#include <cstddef>
#include <optional>

#include "codecs/amiga_iff.h"
#include "codecs/clip_libraries.h"
#include "codecs/compuserve_rle.h"
#include "codecs/contract/uncompressed.h"
#include "codecs/dcx.h"
#include "codecs/degas.h"
#include "codecs/fax_files.h"
#include "codecs/gem_img.h"
#include "codecs/gif.h"
#include "codecs/halo_cut.h"
#include "codecs/halo_pic.h"
#include "codecs/ibm_isf.h"
#include "codecs/img_family.h"
#include "codecs/macpaint.h"
#include "codecs/msp.h"
#include "codecs/pcx.h"
#include "codecs/printer_magic.h"
#include "codecs/screen_dump.h"
#include "codecs/self_display.h"
#include "codecs/simple_raster.h"
#include "codecs/sqz.h"
#include "codecs/tiff.h"
#include "codecs/wpg.h"
#include "core/system.h"
#include "draw/ascii_text.h"
#include "draw/lotus_pic.h"
#include "draw/soft_font_typing.h"
#include "output/acad_dxb.h"
#include "output/acad_dxf.h"
#include "output/acad_slide.h"
#include "output/gem_draw.h"
#include "output/hp_printer.h"
#include "output/postscript.h"
#include "output/soft_font_letter.h"
#include "viewer/glance_images.h"

namespace talven {

// Stands outside the unnamed namespace because the header declares it for other files. Its address
// also serves as a mark: refusedReadersRefuse compares readHeader with it to tell a refusing row
// from a working one, so a second function that merely returned false would not count as a refusal
// there.
bool notSupported(System&) {
    return false;
}

namespace {

// What a refused format reads: nothing.
std::optional<std::uint16_t> refuseBody(System&) {
    // An empty optional, not one holding 0, so a caller can tell the refusal from a body handler
    // that returned the number zero.
    return std::nullopt;
}

// What an entry reads and writes.
struct Abilities {
    // Both sides start at None, so an entry reads or writes only what its row states. The
    // abilities are set apart from the handlers and do not prove that one exists: AmigaIff has a
    // Codec writer while its writeHeader and writeBody are null.
    ReaderKind reader = ReaderKind::None;
    WriterKind writer = WriterKind::None;
};
constexpr Abilities kReadsAndWrites{ReaderKind::Codec, WriterKind::Codec};
constexpr Abilities kReadsOnly{ReaderKind::Codec, WriterKind::None};
constexpr Abilities kWritesOnly{ReaderKind::None, WriterKind::Codec};
// NotSupported differs from None: a None reader has no handler to run, while a refused row has
// two, notSupported and refuseBody. Use this together with kRefusing, since either one without the
// other stops the build in refusedReadersRefuse.
constexpr Abilities kRefused{ReaderKind::NotSupported, WriterKind::None};
constexpr Abilities kNeither{ReaderKind::None, WriterKind::None};

// The bytes read into the header buffer before readHeader, and what a writer fills in first.
struct Header {
    // 0 means that nothing is read ahead of readHeader, as for Ras, Ascii and PrintShop, whose
    // handlers start with no header bytes supplied.
    std::uint16_t size = 0;
    // The kind and the length are separate facts. Ras and Fax have the kind Bytes with a length of
    // 0, so a length of 0 does not imply TemplateKind::None.
    TemplateKind templateKind = TemplateKind::None;
    std::uint16_t templateBytes = 0;
};
// For entries with no header image: header(13), as Gif uses it, gives a size of 13, the kind None
// and 0 template bytes.
constexpr Header header(std::uint16_t size) {
    return {size, TemplateKind::None, 0};
}
// A header image of `imageBytes`, by default as long as the header.
constexpr Header headerAndImage(std::uint16_t size) {
    // One number serves both directions: headerAndImage(44) reads 44 bytes and gives the writer a
    // 44-byte image. When the two lengths differ, the overload with two arguments is needed.
    return {size, TemplateKind::Bytes, size};
}
// Separates what is read from what is written. MacPaint passes (128, 640), so 128 bytes are read
// but the writer's image has 640; MacPaintNoHeader passes (128, 0), which keeps the kind Bytes
// with an empty image.
constexpr Header headerAndImage(std::uint16_t size, std::uint16_t imageBytes) {
    return {size, TemplateKind::Bytes, imageBytes};
}
// A self-displaying viewer program of `imageBytes` in front of the picture. The entry's header
// size is the registry's own word, which no writer uses.
constexpr Header headerAndViewer(std::uint16_t size, std::size_t imageBytes) {
    // The braces reject an implicit narrowing from size_t, hence the cast. The cast alone would
    // drop the high bits, turning 70000 into 4464; the assertions on ViewerCom and ViewerSys
    // further down compare the stored value with the full length, so an image too long for 16 bits
    // stops the build.
    return {size, TemplateKind::Viewer, static_cast<std::uint16_t>(imageBytes)};
}

// The rows fill this with designated initialisers, which must follow the order of the members
// here, so reordering the members breaks every row that names them out of turn. A handler that a
// row leaves out stays null, and null is an ordinary value: Pcx, for example, has no readBody.
// Test a pointer before calling through it.
struct Handlers {
    ReadHeaderHandler readHeader = nullptr;
    WriteHeaderHandler writeHeader = nullptr;
    ReadBodyHandler readBody = nullptr;
    WriteBodyHandler writeBody = nullptr;
};
// Every refused format shares the handler that refuses the file.
constexpr Handlers kRefusing{.readHeader = notSupported, .readBody = refuseBody};
// FIXME: the codecs of these entries are not built yet; a command that meets one ends without
// harm.
constexpr Handlers kNotBuilt{};

// One registry entry with the number it stands at.
struct Registered {
    // Rows are filled by position, so a new member belongs at the end or needs a change in every
    // row. The default matters too: if kEntries has fewer rows than kFormatEntries, the rest are
    // default rows with the id Pig, which is 0, and inEntryOrder finds them out of place.
    FormatId id = FormatId::Pig;
    std::string_view tag;  // default extension and directory-list pattern
    Abilities abilities;
    Header header;
    std::string_view format;  // what the format is, for diagnostics
    Handlers handlers;
};

// The entries with their codecs' handlers. Readers without a readBody install a row decoder in
// their readHeader.
constexpr std::array<Registered, kFormatEntries> kEntries = {{
    {FormatId::Pig,
     "PIG",
     kReadsAndWrites,
     headerAndImage(18),
     "Ricoh scanner image",
     {.readHeader = pigReadHeader, .writeHeader = pigWriteHeader, .writeBody = writeUncompressed}},
    {FormatId::Efs,
     "IMG",
     kReadsAndWrites,
     headerAndImage(44),
     "EFS image",
     {.readHeader = efsReadHeader, .writeHeader = efsWriteHeader, .writeBody = writeUncompressed}},
    {FormatId::Msp,
     "MSP",
     kReadsAndWrites,
     headerAndImage(32),
     "Microsoft Paint",
     {.readHeader = mspReadHeader, .writeHeader = mspWriteHeader, .writeBody = writeUncompressed}},
    {FormatId::Pga, "PGA", kRefused, header(6), "(not offered)", kRefusing},
    {FormatId::HaloCut,
     "CUT",
     kReadsAndWrites,
     headerAndImage(6),
     "Dr. Halo CUT",
     {.readHeader = haloCutReadHeader,
      .writeHeader = haloCutWriteHeader,
      .readBody = haloCutReadBody,
      .writeBody = haloCutWriteBody}},
    // The tag is "BAS" for every one of the nine screen layouts.
    {FormatId::ScreenDump,
     "BAS",
     kReadsAndWrites,
     headerAndImage(7),
     "BLOAD/BSAVE screen dumps, nine screen layouts",
     {.readHeader = screenDumpReadHeader,
      .writeHeader = screenDumpWriteHeader,
      .readBody = screenDumpReadBody,
      .writeBody = screenDumpWriteBody}},
    {FormatId::MousePaint, "PIC", kRefused, header(16), "Mouse Systems Paint (offered, refused)",
     kRefusing},
    {FormatId::Ras,
     "RAS",
     kReadsAndWrites,
     headerAndImage(0),
     "RAS",
     {.readHeader = rasReadHeader, .writeHeader = rasWriteHeader, .writeBody = writeUncompressed}},
    {FormatId::Wips,
     "IMG",
     kReadsAndWrites,
     headerAndImage(512),
     "Datacopy WIPS",
     {.readHeader = wipsReadHeader,
      .writeHeader = wipsWriteHeader,
      .readBody = wipsReadBody,
      .writeBody = writeUncompressed}},
    {FormatId::UnlistedPic9, "PIC", kRefused, header(19), "(not offered)", kRefusing},
    {FormatId::Rle,
     "RLE",
     kReadsOnly,
     header(3),
     "CompuServe RLE",
     {.readHeader = rleReadHeader, .readBody = rleReadBody}},
    // "MAC" reads entry 11 with its guesses; "MAC Head" writes it with a MacBinary header.
    {FormatId::MacPaint,
     "MAC",
     kReadsAndWrites,
     headerAndImage(128, 640),
     "MacPaint, best guess / with MacBinary header",
     {.readHeader = macPaintReadHeader,
      .writeHeader = macBinaryWriteHeader,
      .writeBody = macBinaryWriteBody}},
    {FormatId::Sqz,
     "SQZ",
     kReadsAndWrites,
     headerAndImage(10),
     "own compressed format",
     {.readHeader = sqzReadHeader,
      .writeHeader = sqzWriteHeader,
      .readBody = sqzReadBody,
      .writeBody = sqzWriteBody}},
    {FormatId::Pcx,
     "PCX",
     kReadsAndWrites,
     headerAndImage(128),
     "ZSoft PC Paintbrush",
     {.readHeader = pcxReadHeader, .writeHeader = pcxWriteHeader, .writeBody = pcxWriteBody}},
    // The tag is three blanks.
    {FormatId::Ascii,
     "   ",
     kReadsOnly,
     header(0),
     "ASCII text, typed into the range",
     {.readHeader = asciiReadHeader, .readBody = asciiReadBody}},
    // The drawing is scaled into the window and drawn with the page line.
    {FormatId::LotusPic,
     "PIC",
     kReadsOnly,
     header(17),
     "Lotus PIC",
     {.readHeader = lotusPicReadHeader, .readBody = lotusPicReadBody}},
    {FormatId::Hpgl, "HPG", kRefused, header(0), "(not offered)", kRefusing},
    // "TIFF" reads entry 17 and "TIFF UNCOMP" writes it; "TIFF PACK" is entry 38.
    {FormatId::Tiff,
     "TIF",
     kReadsAndWrites,
     headerAndImage(10),
     "TIFF; writes uncompressed",
     {.readHeader = tiffReadHeader,
      .writeHeader = tiffWriteHeader,
      .readBody = tiffReadBody,
      .writeBody = tiffWriteBody}},
    {FormatId::BasicBlock,
     "RAW",
     kReadsAndWrites,
     headerAndImage(4),
     "BASIC PUT/GET block",
     {.readHeader = basicBlockReadHeader,
      .writeHeader = basicBlockWriteHeader,
      .writeBody = writeUncompressed}},
    {FormatId::GemImage,
     "IMG",
     kReadsAndWrites,
     headerAndImage(16),
     "GEM Paint image",
     {.readHeader = gemReadHeader, .writeHeader = gemWriteHeader, .writeBody = gemWriteBody}},
    // Fax-coded pictures are read by the row decoder that the header installs.
    {FormatId::IbmIsf,
     "IMG",
     kReadsOnly,
     header(6),
     "IBM Image Support Facility",
     {.readHeader = isfReadHeader, .readBody = readUncompressed}},
    {FormatId::UnlistedPic21, "PIC", kReadsOnly, header(7), "(not offered)", kNotBuilt},
    {FormatId::Degas,
     "PI1",
     kReadsOnly,
     header(32),
     "DEGAS, uncompressed",
     {.readHeader = degasReadHeader, .readBody = degasReadBody}},
    {FormatId::SqzFont,
     "SQZ",
     kReadsOnly,
     header(10),
     "SQZ font into font slot 1-4",
     {.readHeader = sqzFontReadHeader, .readBody = sqzFontReadBody}},
    {FormatId::PostScript,
     "PRN",
     kReadsAndWrites,
     headerAndImage(2),
     "PostScript image files",
     {.readHeader = postScriptReadHeader,
      .writeHeader = postScriptWriteHeader,
      .readBody = postScriptReadBody,
      .writeBody = postScriptWriteBody}},
    {FormatId::Art,
     "ART",
     kReadsAndWrites,
     headerAndImage(8),
     "PFS First Publisher ART",
     {.readHeader = artReadHeader,
      .writeHeader = artWriteHeader,
      .readBody = readUncompressed,
      .writeBody = writeUncompressed}},
    {FormatId::Fax,
     "0??",
     kReadsAndWrites,
     headerAndImage(0),
     "EZ FAX / Complete FAX numbered files",
     {.readHeader = faxReadHeader,
      .writeHeader = faxWriteHeader,
      .readBody = faxReadBody,
      .writeBody = faxWriteBody}},
    {FormatId::Doodle, "DD", kReadsOnly, header(2), "(not offered)", kNotBuilt},
    {FormatId::NewsroomPro,
     "CA",
     kReadsOnly,
     header(32),
     "Newsroom Pro",
     {.readHeader = newsroomProReadHeader}},
    // "HP SOFT FONT": the body handler is the typing, which ends the read.
    {FormatId::SoftFont,
     "SFP",
     kReadsOnly,
     header(3),
     "HP soft font, for typing",
     {.readHeader = softFontReadHeader, .readBody = softFontReadBody}},
    {FormatId::HpPrinter,
     "PRN",
     kReadsOnly,
     header(0),
     "HP LaserJet printer output",
     {.readHeader = hpPrinterReadHeader, .readBody = hpPrinterReadBody}},
    {FormatId::Gif,
     "GIF",
     kReadsOnly,
     header(13),
     "GIF",
     {.readHeader = gifReadHeader, .readBody = gifReadBody}},
    // The tag is three blanks.
    {FormatId::Unlisted32, "   ", kReadsOnly, header(3), "(not offered)", kNotBuilt},
    {FormatId::SoftFontLetter,
     "SFL",
     kWritesOnly,
     headerAndImage(31),
     "HP soft font letter",
     {.writeHeader = softFontLetterWriteHeader, .writeBody = softFontLetterWriteBody}},
    {FormatId::Pda,
     "PDA",
     kReadsOnly,
     header(26),
     "Palantir scanner PDA",
     {.readHeader = pdaReadHeader, .readBody = pdaReadBody}},
    // No format choice saves ILBM, so the entry has no writer handlers.
    {FormatId::AmigaIff,
     "IFF",
     kReadsAndWrites,
     headerAndImage(48),
     "Amiga IFF ILBM (only reading is offered)",
     {.readHeader = ilbmReadHeader, .readBody = ilbmReadBody}},
    {FormatId::MacPaintNoHeader,
     "MAC",
     kWritesOnly,
     headerAndImage(128, 0),
     "MacPaint without MacBinary header",
     {.writeHeader = macPaintWriteHeader, .writeBody = macPaintWriteBody}},
    {FormatId::AcadSlide,
     "SLD",
     kReadsAndWrites,
     headerAndImage(31),
     "AutoCAD slide",
     {.readHeader = acadSlideReadHeader,
      .writeHeader = acadSlideWriteHeader,
      .readBody = acadSlideReadBody,
      .writeBody = acadSlideWriteBody}},
    {FormatId::TiffPackBits,
     "TIF",
     kWritesOnly,
     headerAndImage(10),
     "TIFF, PackBits",
     {.writeHeader = tiffPackWriteHeader, .writeBody = tiffPackWriteBody}},
    {FormatId::ViewerCom,
     "COM",
     kWritesOnly,
     headerAndViewer(5671, viewer::kComImageBytes),
     "Self-displaying program",
     {.writeHeader = comWriteHeader, .writeBody = selfDisplayWriteBody}},
    {FormatId::ViewerSys,
     "SYS",
     kWritesOnly,
     headerAndViewer(7248, viewer::kSysImageBytes),
     "Self-displaying start-up driver",
     {.writeHeader = sysWriteHeader, .writeBody = selfDisplayWriteBody}},
    // The page's PCX header installs the PCX row decoder.
    {FormatId::Dcx,
     "DCX",
     kReadsOnly,
     header(256),
     "multi-page fax (DCX)",
     {.readHeader = dcxReadHeader}},
    {FormatId::PrintShop,
     "DAT",
     kReadsOnly,
     header(0),
     "Print Shop libraries",
     {.readHeader = printShopReadHeader, .readBody = printShopReadBody}},
    {FormatId::NewsMaster,
     "SHP",
     kReadsOnly,
     header(0),
     "NewsMaster libraries",
     {.readHeader = newsMasterReadHeader, .readBody = newsMasterReadBody}},
    {FormatId::Wpg,
     "WPG",
     kReadsAndWrites,
     headerAndImage(16),
     "WordPerfect graphics, bitmap only",
     {.readHeader = wpgReadHeader,
      .writeHeader = wpgWriteHeader,
      .readBody = wpgReadBody,
      .writeBody = wpgWriteBody}},
    {FormatId::PrintPower,
     "001",
     kReadsOnly,
     header(2),
     "Print Power clip files",
     {.readHeader = printPowerReadHeader}},
    {FormatId::PrinterMagic,
     "PMG",
     kReadsOnly,
     header(24),
     "Printer Magic",
     {.readHeader = printerMagicReadHeader}},
    {FormatId::Cgm, "CGM", kNeither, headerAndImage(256), "(not offered)", kNotBuilt},
    {FormatId::GemDraw,
     "GEM",
     kWritesOnly,
     headerAndImage(82),
     "GEM DRAW",
     {.writeHeader = gemDrawWriteHeader, .writeBody = gemDrawWriteBody}},
    {FormatId::AcadDxf,
     "DXF",
     kWritesOnly,
     headerAndImage(25),
     "AutoCAD DXF",
     {.writeHeader = acadDxfWriteHeader, .writeBody = acadDxfWriteBody}},
    {FormatId::AcadDxb,
     "DXB",
     kWritesOnly,
     headerAndImage(19),
     "AutoCAD DXB",
     {.writeHeader = acadDxbWriteHeader, .writeBody = acadDxbWriteBody}},
    // The header alone: the picture data is not decoded.
    {FormatId::HaloPic,
     "PIC",
     kReadsOnly,
     header(16),
     "Dr. Halo PIC, monochrome",
     {.readHeader = haloPicReadHeader}},
}};

// Lookups use the id as an index, so each row must stand at the position its id names:
// FormatId::Tiff is 17 and its row must be kEntries[17]. Swapping two rows, or adding an id in the
// middle of the enum without its row, makes this return false.
constexpr bool inEntryOrder() {
    for (std::size_t i = 0; i < kEntries.size(); ++i) {
        if (static_cast<std::size_t>(kEntries[i].id) != i) return false;
    }
    return true;
}
// This is what makes indexing by id valid. The ids are not copied into kRegistry, so a misplaced
// row could not be noticed later and would give a caller another format's handlers.
static_assert(inEntryOrder());

// Checks that the reader kind and the handlers of a row agree about refusal, since the two are
// written separately in each row.
constexpr bool refusedReadersRefuse() {
    for (const Registered& r : kEntries) {
        const bool refused = r.abilities.reader == ReaderKind::NotSupported;
        // Comparing the two booleans with != catches both mismatches: a row marked kRefused with a
        // codec's readHeader gives true != false, and a row marked kReadsOnly with kRefusing gives
        // false != true. Rows with a null readHeader pass as long as they are not marked refused.
        if (refused != (r.handlers.readHeader == notSupported)) return false;
        // Tested in one direction only: a refused row must have refuseBody, but a row that is not
        // refused is not searched for it.
        if (refused && r.handlers.readBody != refuseBody) return false;
    }
    return true;
}
static_assert(refusedReadersRefuse());

// An entry as the file commands use it.
constexpr FormatEntry formatEntryOf(const Registered& r) {
    // A field added to FormatEntry has to be copied here as well, or it keeps its default in every
    // entry. The tag and the format text are views of string literals, so copying them copies no
    // characters and they stay valid for the whole run.
    FormatEntry e;
    e.tag = r.tag;
    e.reader = r.abilities.reader;
    e.writer = r.abilities.writer;
    e.headerSize = r.header.size;
    e.templateKind = r.header.templateKind;
    e.templateBytes = r.header.templateBytes;
    e.format = r.format;
    e.readHeader = r.handlers.readHeader;
    e.writeHeader = r.handlers.writeHeader;
    e.readBody = r.handlers.readBody;
    e.writeBody = r.handlers.writeBody;
    return e;
}

// The lambda is called on the spot and, because the result is constexpr, runs in the compiler. The
// table thus exists before any dynamic initialisation, and other files' static objects may use it
// through formatRegistry(). Row i becomes entry i, which carries the order checked above over to
// this table.
constexpr std::array<FormatEntry, kFormatEntries> kRegistry = [] {
    std::array<FormatEntry, kFormatEntries> r{};
    for (std::size_t i = 0; i < kEntries.size(); ++i) r[i] = formatEntryOf(kEntries[i]);
    return r;
}();

// Meant for the assertions below: inside a constant expression an index past the end is a compile
// error, so no range check is needed. Lookups at run time go through formatEntry, which does
// check.
constexpr const FormatEntry& registered(FormatId id) {
    return kRegistry[static_cast<std::size_t>(id)];
}

// What the codecs read into the header buffer is what their entries give.
static_assert(registered(FormatId::Efs).headerSize == kEfsHeaderBytes);
// Each size stands in two places, as a number in the row and as a constant in the codec's header.
// Changing one without the other stops the build here instead of giving readHeader a buffer with
// too few or too many bytes. A new entry is covered only once it gets its own line.
static_assert(registered(FormatId::Msp).headerSize == kMspHeaderBytes);
static_assert(registered(FormatId::Wips).headerSize == kWipsHeaderBytes);
static_assert(registered(FormatId::MacPaint).headerSize == kMacBinaryHeaderBytes);
static_assert(registered(FormatId::Sqz).headerSize == kSqzOpeningBytes);
// Sqz and SqzFont share one constant, so a change to the opening's length must be made in both
// rows.
static_assert(registered(FormatId::SqzFont).headerSize == kSqzOpeningBytes);
static_assert(registered(FormatId::Tiff).headerSize == kTiffHeaderBytes);
static_assert(registered(FormatId::GemImage).headerSize == kGemHeaderBytes);
static_assert(registered(FormatId::Gif).headerSize == kGifHeaderBytes);
static_assert(registered(FormatId::SoftFont).headerSize == kSoftFontOpeningBytes);
static_assert(registered(FormatId::ScreenDump).headerSize == kScreenDumpHeaderBytes);
static_assert(registered(FormatId::Pig).headerSize == kPigHeaderBytes);
// Ras is compared with a literal 0, which fixes that no bytes are read before rasReadHeader runs.
static_assert(registered(FormatId::Ras).headerSize == 0);
static_assert(registered(FormatId::BasicBlock).headerSize == kBasicBlockHeaderBytes);
static_assert(registered(FormatId::Art).headerSize == kArtHeaderBytes);
static_assert(registered(FormatId::NewsroomPro).headerSize == kNewsroomProHeaderBytes);
static_assert(registered(FormatId::PrintPower).headerSize == kPrintPowerHeaderBytes);
static_assert(registered(FormatId::PrinterMagic).headerSize == kPrinterMagicHeaderBytes);
static_assert(registered(FormatId::Degas).headerSize == kDegasHeaderBytes);
static_assert(registered(FormatId::AmigaIff).headerSize == kIlbmHeaderBytes);
static_assert(registered(FormatId::LotusPic).headerSize == kLotusPicHeaderBytes);
static_assert(registered(FormatId::HaloPic).headerSize == kHaloPicHeaderBytes);
// SoftFontLetter is only written, so its image length is compared and not its header size. The
// same goes for GemDraw below.
static_assert(registered(FormatId::SoftFontLetter).templateBytes == kLetterHeaderBytes);
static_assert(registered(FormatId::HaloCut).headerSize == kHaloCutHeaderBytes);
static_assert(registered(FormatId::Rle).headerSize == kRleHeaderBytes);
static_assert(registered(FormatId::IbmIsf).headerSize == kIsfHeaderBytes);
static_assert(registered(FormatId::Pda).headerSize == kPdaHeaderBytes);
static_assert(registered(FormatId::Dcx).headerSize == kDcxHeaderBytes);
static_assert(registered(FormatId::Wpg).headerSize == kWpgHeaderBytes);
// The viewer images fit the template length of their entries.
static_assert(registered(FormatId::ViewerCom).templateBytes == viewer::kComImageBytes);
// Compared with the uncut length, which also proves that the 16-bit cast in headerAndViewer lost
// nothing.
static_assert(registered(FormatId::ViewerSys).templateBytes == viewer::kSysImageBytes);
static_assert(registered(FormatId::AcadSlide).headerSize == kSlideHeaderBytes);
static_assert(registered(FormatId::GemDraw).templateBytes == kGemDrawHeaderBytes);

}  // namespace

// The reference stays valid until the program ends, so callers may keep it or pointers to its
// entries. An entry's position in the array is its FormatId as a number.
const std::array<FormatEntry, kFormatEntries>& formatRegistry() {
    return kRegistry;
}

const FormatEntry& formatEntry(FormatId id) {
    // at() throws std::out_of_range for a number outside the table, such as a FormatId cast from
    // 52 when the last entry is 51. An enum class can hold such a value, so the type alone does
    // not rule it out.
    return kRegistry.at(static_cast<std::size_t>(id));
}

}  // namespace talven
