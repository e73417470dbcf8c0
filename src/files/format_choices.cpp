// The format list: the choices the user picks from, in the order the list shows them, with the
// access class that decides in which commands each is offered and how it is dispatched.

#include <array>
#include <cstddef>
#include <cstdint>

#include "core/system.h"
#include "files/format_registry.h"

namespace talven {

namespace {

// A record's index is the position that the format list hands back and that formatList() is
// indexed with. One format may have two records when reading and writing need different labels:
// TIFF is read through "TIFF" and written through "TIFF UNCOMP", both with FormatId::Tiff. The
// size is fixed by kFormatChoices, so adding or removing a record means changing that constant as
// well; with too few records the array would end in default ones.
constexpr std::array<FormatChoice, kFormatChoices> kFormatList = {{
    {AccessClass::WriteOnly, FormatId::AcadDxb, "ACAD DXB",
     "AutoCAD Binary Drawing Interchage Files"},
    {AccessClass::WriteOnly, FormatId::AcadDxf, "ACAD DXF", "AutoCAD Drawing Interchage Files"},
    {AccessClass::ReadWrite, FormatId::AcadSlide, "ACAD SLD", "AutoCAD SLD Slide files"},
    {AccessClass::ReadOnly, FormatId::Ascii, "ASCII", "ASCII text files"},
    {AccessClass::ReadOnly, FormatId::AmigaIff, "AMIGA IFF",
     "Amiga IFF Graphics files. Black and white."},
    {AccessClass::ReadWrite, FormatId::Art, "ART", "PFS First Publisher .ART files"},
    {AccessClass::ReadWrite, FormatId::BasicBlock, "BASIC",
     "FONTASY load block or BASIC PUT/GET files"},
    {AccessClass::ScreenDumpCga, FormatId::ScreenDump, "BLOAD CGA",
     "CGA B800 16K interlaced bload/bsave screens"},
    {AccessClass::ScreenDumpEga, FormatId::ScreenDump, "BLOAD EGA",
     "EGA A000 32K 640*350 single plane bload/bsave screens"},
    {AccessClass::ScreenDumpAtt, FormatId::ScreenDump, "BLOAD AT&T",
     "AT&T B800 640*400 interlace 4 bload/bsave screens"},
    {AccessClass::ScreenDumpHercules, FormatId::ScreenDump, "BLOAD HERC",
     "Hercules B000 720*348 interlace 4 bload/bsave screens"},
    {AccessClass::ScreenDumpVga, FormatId::ScreenDump, "BLOAD VGA",
     "VGA and similar modes 32k at A000 bload/bsave screens"},
    {AccessClass::ScreenDumpEnhancedEga, FormatId::ScreenDump, "BLOAD EEGA",
     "Enahanced EGA 640*480 modes - A000 bload/bsave screens"},
    {AccessClass::ScreenDumpWide, FormatId::ScreenDump, "BLOAD 720",
     "Wide modes at A000, up to 48k bload/bsave screens"},
    {AccessClass::ScreenDump800x600, FormatId::ScreenDump, "BLD 800*600",
     "SVGA 800*600 monochrome screens"},
    {AccessClass::ScreenDump512x512, FormatId::ScreenDump, "BLD 512*512",
     "SVGA 512*512 monochrome bload/bsave screens"},
    {AccessClass::WriteOnly, FormatId::ViewerCom, "COM", "Self Scrolling COM files"},
    {AccessClass::ReadOnly, FormatId::Dcx, "DCX", "Panasonic FAX partner FAX files"},
    {AccessClass::ReadOnly, FormatId::Degas, "DEGAS", "DEGAS Atari ST files. Uncompressed Only."},
    {AccessClass::ReadWrite, FormatId::Efs, "EFS", "EFS Image files internal to EFS"},
    {AccessClass::ReadOnly, FormatId::Fax, "FAX", "EZ FAX and Complete FAX .001, etc"},
    {AccessClass::ReadWrite, FormatId::GemImage, "GEM",
     "Digital Research GEM Image file (.IMG) created by GEM Paint"},
    {AccessClass::WriteOnly, FormatId::GemDraw, "GEMDRAW", "Digital Research GEM DRAW file (.GEM)"},
    {AccessClass::ReadOnly, FormatId::Gif, "GIF",
     "Compuserve Graphics Interchange Format. 2,4 or 16 color only."},
    {AccessClass::ReadWrite, FormatId::HaloCut, "HALO CUT", "Dr. Halo II & III CUT files"},
    {AccessClass::ReadOnly, FormatId::HaloPic, "HALO PIC",
     "Dr. Halo II & III PIC (Monochrome only) files"},
    {AccessClass::ReadOnly, FormatId::HpPrinter, "HP PRINTER",
     "Printer output files for HP LaserJet"},
    {AccessClass::ReadOnly, FormatId::SoftFont, "HP SOFT FONT", "Type to screen with HP Soft font"},
    {AccessClass::WriteOnly, FormatId::SoftFontLetter, "HP LETTER",
     "Hewlett Packard Soft Font Letter"},
    {AccessClass::ReadOnly, FormatId::IbmIsf, "IBM ISF", "IBM Image Support Facility 2 v1.00"},
    {AccessClass::ReadOnly, FormatId::LotusPic, "LOTUS PIC",
     "Lotus PIC files (Without text, color or fill)"},
    {AccessClass::ReadOnly, FormatId::MacPaint, "MAC",
     "Best Guess Apple MacIntosh MacPaint format (READMACS)"},
    {AccessClass::WriteOnly, FormatId::MacPaint, "MAC Head",
     "Apple MacPaint format with MacBinary Header"},
    {AccessClass::WriteOnly, FormatId::MacPaintNoHeader, "MAC NoHead",
     "Apple MacPaint format without MacBinary Header"},
    {AccessClass::OfferedRefused, FormatId::MousePaint, "MOUSE",
     "Mouse Systems Paint 1.00 format files"},
    {AccessClass::ReadWrite, FormatId::Msp, "MSP", "Microsoft Paint file (.MSP)"},
    {AccessClass::ReadOnly, FormatId::NewsMaster, "NEWSMASTER",
     "NewsMaster Graphics Libraries. (SHP files)"},
    {AccessClass::ReadOnly, FormatId::NewsroomPro, "NEWSROOM PRO",
     "Newsroom Pro CA files (numbered files only)"},
    {AccessClass::ReadWrite, FormatId::Sqz, "SQZ", "Vandrel ultra-squished data format"},
    {AccessClass::FontSlot1, FormatId::SqzFont, "SQZ FONT 1", "Load SQZ Font 1"},
    {AccessClass::FontSlot2, FormatId::SqzFont, "SQZ FONT 2", "Load SQZ Font 2"},
    {AccessClass::FontSlot3, FormatId::SqzFont, "SQZ FONT 3", "Load SQZ Font 3"},
    {AccessClass::FontSlot4, FormatId::SqzFont, "SQZ FONT 4", "Load SQZ Font 4"},
    {AccessClass::ReadOnly, FormatId::Pda, "PDA", "Palantir Scanner PDA files"},
    {AccessClass::ReadWrite, FormatId::Pig, "PIG",
     "Ricoh IS30 Scanner Pixel Image Generation files"},
    {AccessClass::ReadOnly, FormatId::PrinterMagic, "PMG", "Printer Magic .PMG Files"},
    {AccessClass::ReadWrite, FormatId::PostScript, "POST SCRIPT",
     "Post Script files, image type only"},
    {AccessClass::ReadOnly, FormatId::PrintPower, "PRINT POWER",
     "Print Power clip files - Currently testing"},
    {AccessClass::ReadOnly, FormatId::PrintShop, "PRINT SHOP",
     "PRINT SHOP Graphics Libraries. (DAT Libraries)"},
    {AccessClass::ReadWrite, FormatId::Ras, "RAS", "Show file RAS format"},
    {AccessClass::ReadOnly, FormatId::Rle, "RLE", "Run Length Encoded Files from Compuserve"},
    {AccessClass::WriteOnly, FormatId::ViewerSys, "SYS", "Graphics Startup SYS Files"},
    {AccessClass::ReadOnly, FormatId::Tiff, "TIFF", "Aldus - Microsoft TIFF files"},
    {AccessClass::WriteOnly, FormatId::Tiff, "TIFF UNCOMP",
     "Aldus - Microsoft TIFF files- Uncompressed"},
    {AccessClass::WriteOnly, FormatId::TiffPackBits, "TIFF PACK", "TIFF Pacbits compression"},
    {AccessClass::ReadWrite, FormatId::Wips, "WIPS", "Datacopy Corp.  WIPS Files"},
    {AccessClass::ReadWrite, FormatId::Wpg, "WPG",
     "Word Perfect 5.0 WPG files. (Bitmap Data Only)"},
    {AccessClass::ReadWrite, FormatId::Pcx, "ZSOFT PCX", "ZSOFT PC Paintbrush PCX or PCC files"},
}};

// Kept apart from kFormatList so that these records take up no position there; their class would
// make offeredIn turn them down for each command anyway.
constexpr std::array<FormatChoice, 4> kUnoffered = {{
    {AccessClass::NotOffered, FormatId::Cgm, "CGM", "Computer Graphics Meta Files"},
    {AccessClass::NotOffered, FormatId::Doodle, "DOODLE", "Commodore 64 Doodle file"},
    {AccessClass::NotOffered, FormatId::Hpgl, "HPGL",
     "Hewlett Packard Graphics Language Plotter Files"},
    {AccessClass::NotOffered, FormatId::Pga, "PGA", "IBM Professional Graphics Adapter files"},
}};

// The screen layouts stand only for entry 5 and the font slots only for entry 23, which no
// other choice names; the four extra records are offered nowhere, every listed one somewhere.
constexpr bool classesFitTheirEntries() {
    // The loops run while compiling, and the first record that breaks a rule stops the build at
    // the static_assert below.
    for (const FormatChoice& c : kFormatList) {
        if (c.accessClass == AccessClass::NotOffered) return false;
        // Comparing the two truth values tests both directions: a screen dump class on another
        // format fails, and so does FormatId::ScreenDump with a class such as ReadWrite.
        // dispatchChoice depends on this, since it returns FormatId::ScreenDump for these classes
        // without looking at formatIndex.
        if (isScreenDump(c.accessClass) != (c.formatIndex == FormatId::ScreenDump)) return false;
        // The same two-way test for the fonts, whose format dispatchChoice also takes from the
        // class alone.
        if (isFontSlot(c.accessClass) != (c.formatIndex == FormatId::SqzFont)) return false;
    }
    for (const FormatChoice& c : kUnoffered) {
        if (c.accessClass != AccessClass::NotOffered) return false;
    }
    return true;
}
static_assert(classesFitTheirEntries());

// The screen layout or font slot a class stands for: its distance from the first of its kind.
constexpr std::uint8_t numberFrom(AccessClass first, AccessClass c) {
    // The first of a kind gives 0 and FontSlot3 gives 2, which holds only while the enumerators of
    // a kind stand together and in order in AccessClass. A class before `first` would give a
    // negative number that wraps in the byte, so the kind has to be tested before the call.
    return static_cast<std::uint8_t>(static_cast<int>(c) - static_cast<int>(first));
}

}  // namespace

// The table has static storage, so the span and references taken from it stay valid for the whole
// run; chooseFormat hands such a reference to its callers.
std::span<const FormatChoice, kFormatChoices> formatList() {
    return kFormatList;
}

// Indexes into this span are not positions of formatList() and must not be mixed with them.
std::span<const FormatChoice, 4> unofferedFormatChoices() {
    return kUnoffered;
}

bool offeredIn(const FormatChoice& choice, FileCommand command) {
    // Read, Merge and Info count alike as reading, so those three share one list of choices and
    // Save has its own.
    const bool reading = command != FileCommand::Save;
    const AccessClass c = choice.accessClass;
    // OfferedRefused is shown in all four commands, just like a format that can be both read and
    // written; the refusal is not made here. Screen dumps are offered both ways too, whatever
    // their layout.
    if (c == AccessClass::ReadWrite || c == AccessClass::OfferedRefused || isScreenDump(c)) {
        return true;
    }
    // A font slot is only loaded, so it goes with the read-only choices.
    if (c == AccessClass::ReadOnly || isFontSlot(c)) return reading;
    if (c == AccessClass::WriteOnly) return !reading;
    // NotOffered ends here, as would a new class without a rule above: it stays hidden until one
    // is written.
    return false;
}

// Walks the table in order, so the result keeps its order but not its numbering. For Save the
// first places hold positions 0, 1, 2, 5 and 6, because ASCII and AMIGA IFF at 3 and 4 are read
// only; place 3 of that list is therefore ART, at position 5. Go through positions to get from a
// place to a choice.
OfferedChoices offeredChoices(FileCommand command) {
    OfferedChoices list;
    for (std::size_t i = 0; i < kFormatList.size(); ++i) {
        if (offeredIn(kFormatList[i], command)) {
            list.positions[list.count++] = static_cast<std::uint8_t>(i);
        }
    }
    return list;
}

// Besides returning the format, this leaves the layout or slot number in the codec state, as the
// format id alone cannot tell one screen dump or font slot from another. It therefore has to run
// before the format's handlers.
Dispatch dispatchChoice(System& system, const FormatChoice& choice) {
    const AccessClass c = choice.accessClass;
    if (isScreenDump(c)) {
        system.codec.screenLayout = numberFrom(AccessClass::ScreenDumpCga, c);
        return {FormatId::ScreenDump, ChoiceUse::ScreenDump};
    }
    if (isFontSlot(c)) {
        // The returned use matters to runReadingCommand as well: for a font slot Merge asks for no
        // range and Read does not erase the page.
        system.codec.fontSlot = numberFrom(AccessClass::FontSlot1, c);
        return {FormatId::SqzFont, ChoiceUse::FontSlot};
    }
    // Neither screenLayout nor fontSlot is touched here, so they may still hold the number of an
    // earlier command and count only with the matching use.
    return {choice.formatIndex, ChoiceUse::Normal};
}

}  // namespace talven
