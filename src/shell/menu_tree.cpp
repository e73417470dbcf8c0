// The whole menu tree, leaves first, so that every parent refers to children
// already defined. Item names live in the parent's strip (item i at column 8 × i); each child
// carries its own help line. A shared node (ENVIRN SCREEN, TYPE, the colour planes menu, the
// scanner defaults, QUIT) is one record listed by each of its parents.

#include "shell/menu_tree.h"

#include <array>
#include <cstdint>
#include <string_view>

#include "alter/image_command.h"
#include "core/exit_path.h"
#include "core/startup_state.h"
#include "core/unwinds.h"
#include "draw/draw_commands.h"
#include "draw/fill_patterns.h"
#include "draw/typing.h"
#include "files/directory_list.h"
#include "files/file_commands.h"
#include "mandel/mandel_commands.h"
#include "output/capcard_commands.h"
#include "output/print_commands.h"
#include "output/print_go.h"
#include "scan/scan_commands.h"
#include "shell/display_commands.h"
#include "shell/memory_commands.h"
#include "shell/print_menu.h"
#include "ui/config_panel.h"
#include "ui/help.h"
#include "ui/keep_command.h"
#include "ui/macro_entry.h"
#include "ui/option_commands.h"
#include "ui/option_texts.h"

namespace talven {

namespace {

// A command of one value as a leaf handler: `bound<selectPrinterPort, 3>` stores port 3.
template <auto Command, auto Value>
void bound(System& system) {
    // Handlers are plain function pointers and cannot carry an argument, so the value becomes part
    // of the function: each pair of Command and Value gives its own instance. The value converts
    // to the command's parameter type in this call, so the plain int 128 of the 1024 item arrives
    // as the 16-bit `rowBytes` of setPageWidthCommand.
    Command(system, Value);
}

// Whether a strip holds `count` item names as the menu tree lays them out: item i starts at column
// 8 × i with a non-blank character, names are at most 7 characters, so a blank always
// separates them, and the last one is not padded.
constexpr bool stripFits(std::string_view strip, std::size_t count) {
    // Count 0 has to be refused before the next line, where the unsigned `count - 1` would wrap.
    // Ten items are the limit because the tenth starts at column 72 and may take 7 cells, which
    // makes exactly the 79 cells the menu loop draws. An empty strip is refused because isLeaf
    // would take the node for a leaf.
    if (count == 0 || count > 10 || strip.empty() || strip.back() == ' ') return false;
    const std::size_t last = 8 * (count - 1);
    // The last name must have 1 to 7 characters. For "NO      YES" and two items, `last` is 8 and
    // the size is 11, which leaves 3. Passing this test also keeps the indexing in the loop inside
    // the strip, since no column read there lies beyond `last`.
    if (strip.size() <= last || strip.size() - last > 7) return false;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t start = 8 * i;
        if (strip[start] == ' ') return false;
        // Only the first and the eighth column of an item are looked at. A name may therefore hold
        // blanks inside, as "NEG PU" and "B on W" do, but a name of 8 characters fails unless it
        // is the last: STANDARD would put a D where the blank is needed, while STANDRD fits.
        if (i + 1 < count && strip[start + 7] != ' ') return false;
    }
    return true;
}

// The empty strip is what makes isLeaf true for the node. A null `handler` is allowed and makes
// the menu loop show the not-installed panel instead of running a command.
constexpr MenuNode leaf(std::string_view help, CommandHandler handler) {
    return MenuNode{"", help, {}, handler};
}

// `children` is kept as a span, so the node points at the caller's array and does not own it; the
// arrays here are constants at namespace scope and live as long as the program. The check compares
// the strip with the number of children but cannot tell whether the names stand in the same order,
// so a reordered array needs a reordered strip.
constexpr MenuNode menu(std::string_view strip, std::string_view help,
                        std::span<const MenuNode* const> children) {
    // Reached only while a malformed strip is evaluated, which makes the tree fail to compile.
    if (!stripFits(strip, children.size())) throw "the strip does not match the menu's items";
    // An inner node's handler stays null and is not consulted, because runMenu tests isLeaf first
    // and opens a submenu as a new level.
    return MenuNode{strip, help, children, nullptr};
}

// ---- Leaves of the menus themselves.
void leaveMenu(System&) {
    // The menu loop catches this as the end of a command and leaves one level, so ERASE NO brings
    // back the ENVIRN level.
    endCommand();
}
void goToViewMode(System&) {
    // This is the call F10 makes in the menu loop, so QUIT NO acts like F10 and not like
    // leaveMenu, which goes up one level.
    abortToView();
}
void quitProgram(System& system) {
    exitProgram(system);
}

// =============================================================================== /QUIT
constexpr MenuNode kQuitNo = leaf("No, do not exit at this time", goToViewMode);
constexpr MenuNode kQuitYes = leaf("Yes, Exit TALVEN", quitProgram);
// NO stands first, and a submenu opens with item 0 highlighted, so a second Enter right after
// choosing QUIT picks NO and not the exit. Keep that order if the items change.
constexpr std::array<const MenuNode*, 2> kQuitItems{&kQuitNo, &kQuitYes};
// The same record serves the QUIT item of the root and quitMenu, so a change here shows in both
// places.
constexpr MenuNode kQuit = menu("NO      YES", "Exit to operating system", kQuitItems);

// ===================================================================== breakpoint menu
constexpr MenuNode kBreak0 = leaf("Turn off breakpoint", bound<selectBreakPoint, 0>);
constexpr MenuNode kBreak1 = leaf("1 - Initial screen mode setup", bound<selectBreakPoint, 1>);
constexpr MenuNode kBreak2 = leaf("2 - Start of Menu tree", bound<selectBreakPoint, 2>);
constexpr MenuNode kBreak3 =
    leaf("3 - Start of Module execution from tree", bound<selectBreakPoint, 3>);
constexpr MenuNode kBreak4 = leaf("4 - Enter file header check", bound<selectBreakPoint, 4>);
constexpr MenuNode kBreak5 = leaf("5 - Enter file body decompress", bound<selectBreakPoint, 5>);
constexpr MenuNode kBreak6 = leaf("6 - Enter file header write", bound<selectBreakPoint, 6>);
constexpr MenuNode kBreak7 = leaf("7 - Enter file body compress", bound<selectBreakPoint, 7>);
constexpr MenuNode kBreak8 = leaf("8 - Enter print file GO", bound<selectBreakPoint, 8>);
constexpr MenuNode kBreak9 = leaf("9 - Various (let me suprise you)", bound<selectBreakPoint, 9>);
// Each item passes its own digit, so position, name and value agree, and 0 turns the breakpoint
// off. Number 3 is the one the menu loop hands to debugPoint just before it runs a leaf's handler.
constexpr std::array<const MenuNode*, 10> kBreakItems{&kBreak0, &kBreak1, &kBreak2, &kBreak3,
                                                      &kBreak4, &kBreak5, &kBreak6, &kBreak7,
                                                      &kBreak8, &kBreak9};
// This level holds ten items, the most that stripFits accepts; an eleventh would stop the build.
// The root does not list it, so it is reached through breakpointMenu.
constexpr MenuNode kBreakpoint =
    menu("0       1       2       3       4       5       6       7       8       9",
         "Set debug INT 3 breakpoints (true hackers only)", kBreakItems);

// =============================================================================== /FILE
constexpr MenuNode kFileRead = leaf("Load a file from disk into the workspace", fileReadCommand);
// Commands that need no value already have the handler's signature, so they are named directly,
// without `bound`.
constexpr MenuNode kFileSave = leaf("Write picture information to disk", fileSaveCommand);
constexpr MenuNode kFileMerge =
    leaf("Combine a file from disk with the current picture", fileMergeCommand);
constexpr MenuNode kFileList = leaf("List files or change disk or directory", listCommand);
constexpr MenuNode kFileInfo =
    leaf("Display information from the header of a file", fileInfoCommand);
constexpr MenuNode kFileCheck = leaf("Check For Recognizeable file header", fileCheckCommand);
// A size that is too small does not compile, but one that is too large fills the rest of the array
// with null pointers. stripFits sees only the count, and showLevel reads the help through the
// pointer, so the size must equal the number of nodes listed.
constexpr std::array<const MenuNode*, 6> kFileItems{&kFileRead, &kFileSave, &kFileMerge,
                                                    &kFileList, &kFileInfo, &kFileCheck};
constexpr MenuNode kFile = menu("READ    SAVE    MERGE   LIST    INFO    CHECK",
                                "Load, save, merge, and list files", kFileItems);

// ================================================================= /ENVIRN/CONFIG/VIRT
constexpr MenuNode kVirt1024 =
    leaf("1024 pels width (good for Mac pictures, etc)", bound<setPageWidthCommand, 128>);
// The value is the row length in bytes, at 8 pels per byte: 256 × 8 = 2048 pels, and 2048 / 300 is
// about 6.8 inches, which matches the help line. A further width needs both numbers to agree in
// the same way.
constexpr MenuNode kVirt2048 =
    leaf("2048 pels wide. 6-3/4 inches at 300 dpi", bound<setPageWidthCommand, 256>);
constexpr MenuNode kVirt4096 =
    leaf("4096 pels wide. 13 inches at 300 dpi", bound<setPageWidthCommand, 512>);
constexpr MenuNode kVirt8192 =
    leaf("8196 pels wide. 27 inches at 300 dpi", bound<setPageWidthCommand, 1024>);

// Here 0 is not an amount but the request for everything available. The other items pass
// kilobytes, and the braces in `std::int16_t{...}` make the compiler refuse a number that does not
// fit into 16 signed bits; the largest used is 4096, out of a possible 32767.
constexpr MenuNode kEmsAll =
    leaf("Automatically Allocate all Available EMS", bound<allocateEmsCommand, std::int16_t{0}>);
constexpr MenuNode kEms128 =
    leaf("Allocate 128K of EMS memory for paging", bound<allocateEmsCommand, std::int16_t{128}>);
constexpr MenuNode kEms256 =
    leaf("Allocate 256K of EMS memory for paging", bound<allocateEmsCommand, std::int16_t{256}>);
constexpr MenuNode kEms512 =
    leaf("Allocate 512K of EMS memory for paging", bound<allocateEmsCommand, std::int16_t{512}>);
constexpr MenuNode kEmsMeg =
    leaf("Allocate 1 Meg of EMS memory for paging", bound<allocateEmsCommand, std::int16_t{1024}>);
constexpr MenuNode kEms1536 = leaf("Allocate 1.5 Megs of EMS memory for paging",
                                   bound<allocateEmsCommand, std::int16_t{1536}>);
constexpr MenuNode kEms2048 =
    leaf("Allocate 2 Megs of EMS memory for paging", bound<allocateEmsCommand, std::int16_t{2048}>);
constexpr MenuNode kEms3072 =
    leaf("Allocate 3 Megs of EMS memory for paging", bound<allocateEmsCommand, std::int16_t{3072}>);
constexpr MenuNode kEms4096 =
    leaf("Allocate 4 Megs of EMS memory for paging", bound<allocateEmsCommand, std::int16_t{4096}>);
constexpr MenuNode kEmsUnalloc = leaf("Deallocate all EMS memory", releaseEmsCommand);
// Because an allocation is refused while EMS is held, changing from one amount to another takes
// two visits to this level: UNALLOC first, then the new amount.
constexpr std::array<const MenuNode*, 10> kEmsItems{&kEmsAll,  &kEms128,    &kEms256,  &kEms512,
                                                    &kEmsMeg,  &kEms1536,   &kEms2048, &kEms3072,
                                                    &kEms4096, &kEmsUnalloc};
// Selection by key compares only the first character of a name, so 1 finds 128, while the prefix
// lets B find the 1.5M item. The strip is also full: UNALLOC starts at column 72 and ends in the
// 79th cell, so neither another item nor a longer last name fits.
constexpr MenuNode kEms =
    menu("ALL     128     256     512     MEG     B-1.5M  C-2M    C-3M    D-4M    UNALLOC",
         "Allocate EMS memory for virtual paging", kEmsItems);

constexpr MenuNode kVirtDisplay = leaf("Display memory allocation", memoryPanelCommand);
// Leaves and a submenu share this level. The menu loop decides for each child by whether its strip
// is empty, so EMS opens a further level while its neighbours run a command at once.
constexpr std::array<const MenuNode*, 6> kVirtItems{&kVirt1024, &kVirt2048, &kVirt4096,
                                                    &kVirt8192, &kEms,      &kVirtDisplay};
constexpr MenuNode kVirt = menu("1024    2048    4096    8192    EMS     DISPLAY",
                                "Virtual Page width and Page dataset", kVirtItems);

// ====================================================================== /ENVIRN/SCREEN
constexpr MenuNode kScreenVideo = leaf("Select a Video Screen Mode", videoListCommand);
// Shared by ENVIRN SCREEN COLOR, ENVIRN CONFIG SCREEN COLOR and DRAW MANDEL COLOR PLANES.
constexpr MenuNode kPlanes1 =
    leaf("One color Plane (black and white)", bound<colourPlanesCommand, std::uint8_t{1}>);
// Four planes give 2 to the power 4 = 16 colours. The bound number is the plane count and not the
// item's position, which is 1 here.
constexpr MenuNode kPlanes4 =
    leaf("Four color Planes - 16 colors", bound<colourPlanesCommand, std::uint8_t{4}>);
constexpr std::array<const MenuNode*, 2> kPlanesItems{&kPlanes1, &kPlanes4};
// A node holds no link to a parent. The way back is the chain of runMenu calls, which is why one
// record can hang under several menus and still return to the one it was opened from.
constexpr MenuNode kPlanes = menu("1       4", "COLOR Planes for EGA and VGA", kPlanesItems);
// Shared by ENVIRN and ENVIRN CONFIG.
constexpr std::array<const MenuNode*, 2> kScreenItems{&kScreenVideo, &kPlanes};
constexpr MenuNode kScreen = menu("VIDEO   COLOR", "Change the screen mode", kScreenItems);

// ============================================================== /ENVIRN/CONFIG/PRINTER
namespace pm = printer_model;
// The values come from printer_model and are not tied to the item order, so items can be moved as
// long as their names move with them in the strip.
constexpr MenuNode kDotIbm = leaf("IBM graphics printer", bound<selectPrinterModel, pm::kIbm>);
constexpr MenuNode kDotEpson =
    leaf("Epson and Compatible printers", bound<selectPrinterModel, pm::kEpson>);
constexpr MenuNode kDot8510 =
    leaf("C.ITOH 8510 or NCR 6411-8510", bound<selectPrinterModel, pm::kCItoh8510>);
constexpr MenuNode kDotToshiba = leaf("Toshiba P321", bound<selectPrinterModel, pm::kToshiba>);
constexpr MenuNode kDotProprinter =
    leaf("IBM Proprinter", bound<selectPrinterModel, pm::kProprinter>);
constexpr MenuNode kDotProprinter24 =
    leaf("IBM Proprinter P24, high density", bound<selectPrinterModel, pm::kProprinter24>);
constexpr MenuNode kDotGemini =
    leaf("GEMINI 10X or 15X (please report if fixed)", bound<selectPrinterModel, pm::kGemini>);
constexpr MenuNode kDotLq =
    leaf("Epson LQ1000/LQ800 24 wire modes", bound<selectPrinterModel, pm::kEpsonLq>);
constexpr std::array<const MenuNode*, 8> kDotItems{&kDotIbm,     &kDotEpson,      &kDot8510,
                                                   &kDotToshiba, &kDotProprinter, &kDotProprinter24,
                                                   &kDotGemini,  &kDotLq};
// The eight names begin with eight different characters, I, E, 8, T, P, 2, G and L, so each model
// has its own key. The sixth name starts with 2 and not with P, which keeps it apart from the
// fifth. A new name should start with an unused character, because the search stops at the first
// match.
constexpr MenuNode kDot = menu("IBM     EPSON   8510    TOSHIBA PROPRT  24PROPR GEMINI  LQnnnn",
                               "Dot matrix printers", kDotItems);

constexpr MenuNode kLaserHp =
    leaf("Hewlett Packard Laser Jet", bound<selectPrinterModel, pm::kHpLaserJet>);
constexpr MenuNode kLaserRicoh = leaf("Ricoh LP4080R", bound<selectPrinterModel, pm::kRicoh>);
constexpr MenuNode kLaserCanon =
    leaf("Canon LaserBeam LBP-8A2 Printer", bound<selectPrinterModel, pm::kCanonLbp>);
constexpr std::array<const MenuNode*, 3> kLaserItems{&kLaserHp, &kLaserRicoh, &kLaserCanon};
constexpr MenuNode kLaser = menu("HPLJ    RICOH   CANONLB", "Laser Printers", kLaserItems);

// DOT and LASER only sort the models. The leaves of both call selectPrinterModel, so moving a
// model from one level to the other does not change the value it passes.
constexpr std::array<const MenuNode*, 2> kModelItems{&kDot, &kLaser};
constexpr MenuNode kModel = menu("DOT     LASER", "Change the default printer type", kModelItems);

// Parallel and serial ports share one numbering: LPT1 to LPT3 are 0 to 2, and COM1 to COM3 carry
// on with 3 to 5. The names under LPT count from 1, so key 2 passes 1.
constexpr MenuNode kLpt1 = leaf("All output will go to LPT1:", bound<selectPrinterPort, 0>);
constexpr MenuNode kLpt2 = leaf("All output will go to LPT2:", bound<selectPrinterPort, 1>);
constexpr MenuNode kLpt3 = leaf("All output will go to LPT3:", bound<selectPrinterPort, 2>);
constexpr std::array<const MenuNode*, 3> kLptItems{&kLpt1, &kLpt2, &kLpt3};
constexpr MenuNode kLpt = menu("1       2       3", "Set printer to LPT1 to LPT3", kLptItems);

namespace sb = serial_bits;
constexpr MenuNode kBaud1200 =
    leaf("Set rate to 1200 baud", bound<selectSerialBaud, sb::kBaud1200>);
constexpr MenuNode kBaud2400 =
    leaf("Set rate to 2400 baud", bound<selectSerialBaud, sb::kBaud2400>);
constexpr MenuNode kBaud4800 =
    leaf("Set rate to 4800 baud", bound<selectSerialBaud, sb::kBaud4800>);
constexpr MenuNode kBaud9600 =
    leaf("Set rate to 9600 baud", bound<selectSerialBaud, sb::kBaud9600>);
constexpr std::array<const MenuNode*, 4> kBaudItems{&kBaud1200, &kBaud2400, &kBaud4800, &kBaud9600};
constexpr MenuNode kBaud =
    menu("1200    2400    4800    9600", "Set printer Baud rate", kBaudItems);

constexpr MenuNode kParityNone = leaf("Set parity to NONE with 8 data bits and one stop bit",
                                      bound<selectSerialFrame, sb::kNone8One>);
constexpr MenuNode kParityEven = leaf("Set parity to EVEN with 7 data bits and one stop bit",
                                      bound<selectSerialFrame, sb::kEven7One>);
constexpr MenuNode kParityIgnore = leaf("Set parity to IGNORE with 7 data bits and one stop bit",
                                        bound<selectSerialFrame, sb::kIgnore7One>);
constexpr std::array<const MenuNode*, 3> kParityItems{&kParityNone, &kParityEven, &kParityIgnore};
// The parts of a name are parity, data bits and stop bits, in that order: E,7,1 is even parity, 7
// data bits and one stop bit. Each leaf passes all three as one constant, so the menu offers just
// these combinations and not every mix.
constexpr MenuNode kParity = menu("N,8,1   E,7,1   I,7,1", "Set printer Parity", kParityItems);

constexpr MenuNode kComInit =
    leaf("Initialize printer port to correct Baud and Parity", comInitCommand);
constexpr MenuNode kCom1 = leaf("All output will go to COM1:", bound<selectPrinterPort, 3>);
constexpr MenuNode kCom2 = leaf("All output will go to COM2:", bound<selectPrinterPort, 4>);
constexpr MenuNode kCom3 = leaf("All output will go to COM3:", bound<selectPrinterPort, 5>);
// The digits in this level are names and not positions. Key 1 finds the item at position 3, which
// passes port 3, COM1. An item inserted before it would shift the positions, but the bound port
// numbers would stay right.
constexpr std::array<const MenuNode*, 6> kComItems{&kBaud, &kParity, &kComInit,
                                                   &kCom1, &kCom2,   &kCom3};
constexpr MenuNode kCom =
    menu("BAUD    PARITY  INIT    1       2       3", "Set printer to COM1 to COM3", kComItems);

constexpr std::array<const MenuNode*, 2> kPortItems{&kLpt, &kCom};
constexpr MenuNode kPort = menu("LPT     COM", "Select from LPT1-3 or COM1-3", kPortItems);

// Items 1 … 6 store `printDensity` 0 … 5.
constexpr MenuNode kDensity1 = leaf("Low density", bound<selectPrintDensity, 0>);
constexpr MenuNode kDensity2 = leaf("Medium density", bound<selectPrintDensity, 1>);
constexpr MenuNode kDensity3 = leaf("High density", bound<selectPrintDensity, 2>);
constexpr MenuNode kDensity4 = leaf("Highest density.", bound<selectPrintDensity, 3>);
constexpr MenuNode kDensity5 =
    leaf("Epson FX CRT mode. (Not LJ or BJ80 compatible)", bound<selectPrintDensity, 4>);
constexpr MenuNode kDensity6 =
    leaf("EPSON FX 1 to 1 plotter mode (Not LJ or BJ80 compatible)", bound<selectPrintDensity, 5>);
constexpr std::array<const MenuNode*, 6> kDensityItems{&kDensity1, &kDensity2, &kDensity3,
                                                       &kDensity4, &kDensity5, &kDensity6};
constexpr MenuNode kDensity =
    menu("1       2       3       4       5       6",
         "Select graphics density. (Selects closest for your printer)", kDensityItems);

constexpr MenuNode kOrientPortrait = leaf("Portrait. (default)", bound<selectPrintOrientation, 0>);
constexpr MenuNode kOrientLandscape =
    leaf("Landscape Mode. (Sideways printing)", bound<selectPrintOrientation, 1>);
// Position and value agree here, 0 for portrait and 1 for landscape. The next menu has them the
// other way round.
constexpr std::array<const MenuNode*, 2> kOrientItems{&kOrientPortrait, &kOrientLandscape};
constexpr MenuNode kOrient =
    menu("PORTR   LAND", "Select orientation. (HP LaserJet, only)", kOrientItems);

constexpr MenuNode kPrintNegative =
    leaf("Print output as negative image (default)", bound<selectPrintNegative, 1>);
constexpr MenuNode kPrintPositive =
    leaf("Print positive output (opposite of screen)", bound<selectPrintNegative, 0>);
// The value is the negative flag and not the position: item 0, NEGATE, passes 1 and item 1, POSIT,
// passes 0. NEGATE is highlighted on entry because a submenu opens at item 0; the highlight does
// not show the current setting.
constexpr std::array<const MenuNode*, 2> kNegateItems{&kPrintNegative, &kPrintPositive};
constexpr MenuNode kNegate =
    menu("NEGATE  POSIT", "Select negative or positive printing", kNegateItems);

constexpr MenuNode kStrikesOne = leaf("Draft, one pass of the print head", bound<selectStrikes, 0>);
constexpr MenuNode kStrikesTwo =
    leaf("Darker, two passes of the print head", bound<selectStrikes, 1>);
// The value counts the passes after the first one: 0 for a single pass, 1 for two.
constexpr std::array<const MenuNode*, 2> kStrikesItems{&kStrikesOne, &kStrikesTwo};
constexpr MenuNode kStrikes =
    menu("ONE     TWO", "Switch from draft to dark printing (dot matrix)", kStrikesItems);

// This level has three ways in: ENVIRN CONFIG, the CONFIG item of a print job, and
// printerConfigMenu. An option added here, with its name in the strip, appears in all three.
constexpr std::array<const MenuNode*, 6> kPrinterItems{&kModel,  &kPort,   &kDensity,
                                                       &kOrient, &kNegate, &kStrikes};
constexpr MenuNode kPrinter = menu("MODEL   PORT    DENSITY ORIENT  NEGATE  STRIKES",
                                   "Change printer defaults", kPrinterItems);

// ====================================================================== /ENVIRN/CONFIG
constexpr MenuNode kKeep = leaf("Save the configuration", keepCommand);
constexpr MenuNode kConfigDisplay = leaf("Display the current configuration", showSettings);

constexpr MenuNode kBlipOn = leaf("Turn ON the blip/blop", bound<selectQuiet, 0>);
constexpr MenuNode kBlipQuiet = leaf("Silence is golden", bound<selectQuiet, 1>);
// The flag means quiet, so turning the sound on passes 0 and silence passes 1.
constexpr std::array<const MenuNode*, 2> kBlipItems{&kBlipOn, &kBlipQuiet};
constexpr MenuNode kBlip = menu("ON      QUIET", "Turn BLIP/BLOP sound off and on", kBlipItems);

constexpr MenuNode kRangeBox =
    leaf("USE the big Block BOX range indicator", bound<selectRangeIndicator, RangeIndicator::Box>);
constexpr MenuNode kRangeLine =
    leaf("Use a line outline range indicator", bound<selectRangeIndicator, RangeIndicator::Line>);
// `bound` takes its value as an auto template parameter, so an enumerator keeps its type and
// reaches selectRangeIndicator without a cast.
constexpr std::array<const MenuNode*, 2> kRangeItems{&kRangeBox, &kRangeLine};
constexpr MenuNode kRange = menu("BOX     LINE", "Use a Block Range or BOX range", kRangeItems);

constexpr MenuNode kCleanLeave =
    leaf("Leave old picture on TILT, SIZE and SHRINK", bound<selectCleanMode, 0>);
constexpr MenuNode kCleanClean =
    leaf("CLEAN out old picture on TILT, SIZE, and SHRINK", bound<selectCleanMode, 1>);
constexpr std::array<const MenuNode*, 2> kCleanItems{&kCleanLeave, &kCleanClean};
constexpr MenuNode kClean =
    menu("LEAVE   CLEAN", "Clean area or Leave area on TILT, SIZE and SHRINK", kCleanItems);

constexpr std::array<const MenuNode*, 8> kConfigItems{
    &kVirt, &kScreen, &kPrinter, &kKeep, &kConfigDisplay, &kBlip, &kRange, &kClean};
// The initials V, S, P, K, D, B, R and C are all different, so every item here can be chosen by
// its key. Two places are left before the limit of ten.
constexpr MenuNode kConfig = menu("VIRT    SCREEN  PRINTER KEEP    DISPLAY BLIP    RANGE   CLEAN",
                                  "Set and Save configuration", kConfigItems);

// ============================================================== /ENVIRN/MACROS, /ERASE
constexpr MenuNode kMacro1 =
    leaf("Enter Keyboard string started by pressing Alt-1", bound<macroEntry, 1>);
constexpr MenuNode kMacro2 =
    leaf("Enter Keyboard string started by pressing Alt-2", bound<macroEntry, 2>);
constexpr MenuNode kMacro3 =
    leaf("Enter Keyboard string started by pressing Alt-3", bound<macroEntry, 3>);
constexpr MenuNode kMacro4 =
    leaf("Enter Keyboard string started by pressing Alt-4", bound<macroEntry, 4>);
constexpr MenuNode kMacro5 =
    leaf("Enter Keyboard string started by pressing Alt-5", bound<macroEntry, 5>);
constexpr MenuNode kMacro6 =
    leaf("Enter Keyboard string started by pressing Alt-6", bound<macroEntry, 6>);
constexpr MenuNode kMacro7 =
    leaf("Enter Keyboard string started by pressing Alt-7", bound<macroEntry, 7>);
constexpr MenuNode kMacro8 =
    leaf("Enter Keyboard string started by pressing Alt-8", bound<macroEntry, 8>);
constexpr MenuNode kMacro9 =
    leaf("Enter Keyboard string started by pressing Alt-9", bound<macroEntry, 9>);
// The macro number is passed and not the position: Alt-1 belongs to item 0 and passes 1. There is
// no item for 0, so key 0 finds nothing in this level.
constexpr std::array<const MenuNode*, 9> kMacroItems{
    &kMacro1, &kMacro2, &kMacro3, &kMacro4, &kMacro5, &kMacro6, &kMacro7, &kMacro8, &kMacro9};
constexpr MenuNode kMacros =
    menu("1       2       3       4       5       6       7       8       9",
         "Set keyboard macros Alt-1 to Alt-9", kMacroItems);

constexpr MenuNode kEraseNo = leaf("No, don't erase the picture", leaveMenu);
constexpr MenuNode kEraseYes = leaf("Yes, Erase the whole picture", erasePageCommand);
// As in QUIT, item 0 is NO and is highlighted when the level opens, so Enter pressed twice does
// not reach erasePageCommand.
constexpr std::array<const MenuNode*, 2> kEraseItems{&kEraseNo, &kEraseYes};
constexpr MenuNode kErase =
    menu("NO      YES", "Erase the picture and start with a clean slate", kEraseItems);

constexpr std::array<const MenuNode*, 4> kEnvirnItems{&kConfig, &kScreen, &kMacros, &kErase};
constexpr MenuNode kEnvirn =
    menu("CONFIG  SCREEN  MACROS  ERASE", "TALVEN Environment and optional features", kEnvirnItems);

// ============================================================================== /PRINT
// The submenu of PRINT PRINTER and PRINT FILE, run as a level of either leaf; its CONFIG is
// ENVIRN CONFIG PRINTER.
constexpr MenuNode kPrintRange = leaf("Specify a range", printRangeCommand);
constexpr MenuNode kPrintPage = leaf("Issue a Page eject to printer", printPageCommand);
constexpr MenuNode kPrintLinef = leaf("Issue a Line feed to printer", printLineFeedCommand);
constexpr MenuNode kPrintGo = leaf("Print the picture", printGoCommand);
constexpr MenuNode kPrintSpace = leaf("Space over the right", printSpaceCommand);
constexpr std::array<const MenuNode*, 6> kPrintJobItems{&kPrintRange, &kPrintPage, &kPrintLinef,
                                                        &kPrintGo,    &kPrinter,   &kPrintSpace};
// No array of children lists this node, so no menu opens it by itself; the two wrappers below hand
// it to the print commands. Among its items only CONFIG is a submenu, and leaving that one returns
// to this level.
constexpr MenuNode kPrintJob = menu("RANGE   PAGE    LINEF   GO      CONFIG  SPACE",
                                    "Print a Picture to a Disk file or a Printer", kPrintJobItems);

// `bound` cannot carry the node, because a type that holds a std::string_view cannot be used as a
// template value. The two wrappers name kPrintJob in their bodies instead, which is why they have
// to stand after it.
void printToPrinterLeaf(System& system) {
    printToPrinterCommand(system, kPrintJob);
}
void printToFileLeaf(System& system) {
    printToFileCommand(system, kPrintJob);
}

// For the menu loop this is a leaf, although a level of choices belongs to it: the command gets
// control first and receives kPrintJob as an argument. Listing kPrintJob itself in kPrintItems
// would open the same level without running the command.
constexpr MenuNode kPrintPrinter = leaf("Print to a printer", printToPrinterLeaf);
constexpr MenuNode kPrintFile = leaf("Print to a disk file", printToFileLeaf);
// RANGE and LOCATE are scanning's: the CAPCard prints the scan range at the start location.
constexpr MenuNode kCapRange = leaf("Specify a range", scanRangeCommand);
constexpr MenuNode kCapLocate = leaf("Locate the starting postion for Scan/Print", locateCommand);
constexpr MenuNode kCapGo = leaf("Start printing after setting range and start", capCardGoCommand);
constexpr MenuNode kCapPage = leaf("Issue a Page eject to printer", printPageCommand);
// These leaves have records of their own but call functions that the scan and print menus use as
// well. A change to such a command acts in those places too, while a help line can be changed for
// this menu alone.
constexpr std::array<const MenuNode*, 4> kCapItems{&kCapRange, &kCapLocate, &kCapGo, &kCapPage};
constexpr MenuNode kCapCard =
    menu("RANGE   LOCATE  GO      PAGE", "Print to a LaserMaster Corp. CAPCard", kCapItems);
constexpr std::array<const MenuNode*, 3> kPrintItems{&kPrintPrinter, &kPrintFile, &kCapCard};
// Only the first letter of a name has to be a capital. A typed key is raised to upper case and
// compared with that letter alone, so the small letters in the third name do not disturb the
// search.
constexpr MenuNode kPrint =
    menu("PRINTER FILE    CAPCard", "Print a Picture to a Disk file or a Printer", kPrintItems);

// =============================================================================== /TYPE
// Shared by the root menu and DRAW TEXT.
constexpr MenuNode kTypeType = leaf("Enter text", typeCommand);

constexpr MenuNode kFont0 = leaf("Select Font 0 as active font", bound<selectTextFont, 0>);
constexpr MenuNode kFont1 = leaf("Select Font 1 as active font", bound<selectTextFont, 1>);
constexpr MenuNode kFont2 = leaf("Select Font 2 as active font", bound<selectTextFont, 2>);
constexpr MenuNode kFont3 = leaf("Select Font 3 as active font", bound<selectTextFont, 3>);
constexpr MenuNode kFont4 = leaf("Select Font 4 as active font", bound<selectTextFont, 4>);
// Position, key and font number agree in this level: key 2 finds item 2, which passes 2. Keep all
// three in step when a font is added.
constexpr std::array<const MenuNode*, 5> kFontItems{&kFont0, &kFont1, &kFont2, &kFont3, &kFont4};
constexpr MenuNode kFont = menu("0       1       2       3       4", "Select font", kFontItems);

constexpr MenuNode kScaleHalf = leaf("Select 1/2 size font", bound<selectTextScale, 0>);
constexpr MenuNode kScale1 = leaf("Select normal size font", bound<selectTextScale, 1>);
constexpr MenuNode kScale2 = leaf("Select double sized font", bound<selectTextScale, 2>);
constexpr MenuNode kScale4 = leaf("Select qaudruple sized font", bound<selectTextScale, 4>);
// 0 stands for half size, while the other items pass the factor itself. The last item shows that
// the value is not the position: it is item 3 and passes 4.
constexpr std::array<const MenuNode*, 4> kScaleItems{&kScaleHalf, &kScale1, &kScale2, &kScale4};
constexpr MenuNode kScale =
    menu("HALF    1       2       4", "Choose a font vertical scale", kScaleItems);

constexpr MenuNode kAttr0 =
    leaf("Black background and white letters", bound<selectTextAttribute, 0>);
constexpr MenuNode kAttr1 =
    leaf("White background and black letters", bound<selectTextAttribute, 1>);
constexpr MenuNode kAttr2 =
    leaf("OR a black background white letters", bound<selectTextAttribute, 2>);
constexpr MenuNode kAttr3 =
    leaf("OR a white background to black background", bound<selectTextAttribute, 3>);
constexpr MenuNode kAttr4 =
    leaf("AND a black background white letters", bound<selectTextAttribute, 4>);
constexpr MenuNode kAttr5 =
    leaf("AND a white background to black background", bound<selectTextAttribute, 5>);
constexpr MenuNode kAttr6 =
    leaf("XOR a black background white letters", bound<selectTextAttribute, 6>);
constexpr MenuNode kAttr7 =
    leaf("XOR a white background to black background", bound<selectTextAttribute, 7>);
// Positions and values agree, 0 to 7, but the digits in the strip do not: 1-OR passes 2 and 6-XOR
// passes 7. Going by the help lines, the values form pairs that differ in the background: 0 and 1
// without a logical operation, 2 and 3 for OR, 4 and 5 for AND, 6 and 7 for XOR.
constexpr std::array<const MenuNode*, 8> kAttrItems{&kAttr0, &kAttr1, &kAttr2, &kAttr3,
                                                    &kAttr4, &kAttr5, &kAttr6, &kAttr7};
// The first two names begin with B and W and the others with a digit, so OR, AND and XOR can each
// appear twice and still have separate keys.
constexpr MenuNode kTypeColor =
    menu("B on W  W on B  1-OR    2-OR    3-AND   4-AND   5-XOR   6-XOR",
         "Select font color attributes", kAttrItems);

constexpr std::array<const MenuNode*, 4> kTypeItems{&kTypeType, &kFont, &kScale, &kTypeColor};
// The root calls this node TYPE and the DRAW menu calls it TEXT. The name comes from the parent's
// strip, while the help line belongs to the node and is therefore the same in both places.
constexpr MenuNode kType =
    menu("TYPE    FONT    SCALE   COLOR", "Enter text on screen, Select active font", kTypeItems);

// =============================================================================== /DRAW
constexpr MenuNode kDrawLine = leaf("Draw a line", drawLineCommand);
constexpr MenuNode kDrawEllipse = leaf("Draw a circles and circle-like shapes", drawEllipseCommand);
constexpr MenuNode kDrawBox = leaf("Draw a squares and rectangles", drawBoxCommand);
// Not installed in this system at all: the menu loop shows its panel.
constexpr MenuNode kDrawFill = leaf("Fill an area with a color", nullptr);
constexpr MenuNode kDrawPoint = leaf("Etch-a-sketch", drawPointCommand);
constexpr MenuNode kDrawShade = leaf("Change drawing color or fill pattern", drawShadeCommand);

constexpr MenuNode kWidth1 = leaf("1 pel wide", bound<selectPenWidth, 1>);
constexpr MenuNode kWidth2 = leaf("2 pels wide", bound<selectPenWidth, 2>);
constexpr MenuNode kWidth3 = leaf("3 pels wide", bound<selectPenWidth, 3>);
constexpr MenuNode kWidth4 = leaf("4 pels wide", bound<selectPenWidth, 4>);
constexpr MenuNode kWidth5 = leaf("5 pels wide", bound<selectPenWidth, 5>);
constexpr MenuNode kWidth6 = leaf("6 pels wide", bound<selectPenWidth, 6>);
constexpr MenuNode kWidth7 = leaf("7 pels wide", bound<selectPenWidth, 7>);
constexpr MenuNode kWidth8 = leaf("8 pels wide", bound<selectPenWidth, 8>);
// The value is the width in pels, so it is one more than the position: item 0 passes 1 and item 7
// passes 8.
constexpr std::array<const MenuNode*, 8> kWidthItems{&kWidth1, &kWidth2, &kWidth3, &kWidth4,
                                                     &kWidth5, &kWidth6, &kWidth7, &kWidth8};
constexpr MenuNode kWidth = menu("1       2       3       4       5       6       7       8",
                                 "Change the thickness of lines", kWidthItems);

constexpr MenuNode kApplyPunch = leaf("Lay in the Dot no matter what", bound<selectApplyMode, 0>);
constexpr MenuNode kApplyXor =
    leaf("Exclusive or the dot with the background (INLAY)", bound<selectApplyMode, 1>);
constexpr MenuNode kApplyOr =
    leaf("Merge the line in with the background", bound<selectApplyMode, 2>);
constexpr MenuNode kApplyNegPunch =
    leaf("Negative punch, blacks are are white and vice-versa", bound<selectApplyMode, 3>);
constexpr MenuNode kApplyNegXor =
    leaf("Negative, Exclusive or the dot with the background (INLAY)", bound<selectApplyMode, 4>);
constexpr MenuNode kApplyNegOr =
    leaf("Negative, Merge the line in with the background", bound<selectApplyMode, 5>);
// By their help lines, values 3 to 5 are the negative forms of 0 to 2 in the same order, so adding
// 3 to a mode gives its negative: exclusive or is 1 and its negative is 4. Reordering the array is
// harmless if the strip follows, but the bound numbers must keep this pairing.
constexpr std::array<const MenuNode*, 6> kApplyItems{&kApplyPunch,    &kApplyXor,    &kApplyOr,
                                                     &kApplyNegPunch, &kApplyNegXor, &kApplyNegOr};
// The fourth name takes the key N. The prefixes A and B give the other two negative modes keys of
// their own.
constexpr MenuNode kApply = menu("PUNCH   XOR     OR      NEG PU  A-NEGX  B-NEGO",
                                 "Overlay, Inlay or Merge Lines and patterns", kApplyItems);

constexpr MenuNode kMandelRange =
    leaf("Set the range where Mandelbrot will go", mandelRangeCommand);
constexpr MenuNode kMandelPmax =
    leaf("Pmax - right bound of range in complex plane. (-2.5 to + 1)", mandelPmaxCommand);
constexpr MenuNode kMandelPmin =
    leaf("Pmin - left bound of range in complex plane. (-2.5 to + 1)", mandelPminCommand);
constexpr MenuNode kMandelQmax =
    leaf("Qmax - upper bound of range in complex plane. (-1 to + 1)", mandelQmaxCommand);
constexpr MenuNode kMandelQmin =
    leaf("Qmin - lower bound of range in complex plane. (-1 to + 1)", mandelQminCommand);
constexpr MenuNode kMandelIter =
    leaf("Max iterations (100-10000). Small = fast, large = more detail", mandelIterCommand);
constexpr MenuNode kMandelModulus =
    leaf("Max Modulus. (1000-10000). Small = fast, large = more detail", mandelModulusCommand);

constexpr MenuNode kShift0 =
    leaf("Mod 16 of color. Most detailed. May be too \"busy\"", bound<selectColourShift, 0>);
constexpr MenuNode kShift1 = leaf("Shift 1 mod 16. More detail", bound<selectColourShift, 1>);
constexpr MenuNode kShift2 = leaf("Shift 2 mod 16. Average detail", bound<selectColourShift, 2>);
constexpr MenuNode kShift3 =
    leaf("Shift 3 mod 16. Less detail, better view.", bound<selectColourShift, 3>);
constexpr MenuNode kShift4 =
    leaf("Shift 4 mod 16. least detail, best over all view.", bound<selectColourShift, 4>);
constexpr MenuNode kDitherOn = leaf("Set dithering ON", bound<selectDither, 1>);
constexpr MenuNode kDitherOff = leaf("Set dithering OFF", bound<selectDither, 0>);
// The value is the on or off flag, so ON is item 0 and passes 1. The second name starts with F
// because a typed O stops at ON.
constexpr std::array<const MenuNode*, 2> kDitherItems{&kDitherOn, &kDitherOff};
constexpr MenuNode kDither =
    menu("ON      F-Off", "Monochrome only, does a simple dither", kDitherItems);
// The first five items pass the shift count, which is also their position and their key. The two
// submenus come after them, so those three stay in step. PLANES is the record used under SCREEN,
// so both routes call the same command with the same values.
constexpr std::array<const MenuNode*, 7> kMandelColorItems{&kShift0, &kShift1, &kShift2, &kShift3,
                                                           &kShift4, &kDither, &kPlanes};
constexpr MenuNode kMandelColor =
    menu("0       1       2       3       4       DITHER  PLANES",
         "Various ways of recording color information", kMandelColorItems);

constexpr MenuNode kMandelGo = leaf("Start the Mandelbrot calculation", mandelGoCommand);
constexpr MenuNode kMandelZoom = leaf("Zoom in on portion of fractal.", mandelZoomCommand);
constexpr std::array<const MenuNode*, 10> kMandelItems{
    &kMandelRange, &kMandelPmax,    &kMandelPmin,  &kMandelQmax, &kMandelQmin,
    &kMandelIter,  &kMandelModulus, &kMandelColor, &kMandelGo,   &kMandelZoom};
// A typed P finds PMAX, because the search stops at the first match; PMIN is reached with the
// arrow keys or the mouse. The same holds for QMAX and QMIN. The level has its full ten items, so
// a further setting would need a submenu, as COLOR has.
constexpr MenuNode kMandel =
    menu("RANGE   PMAX    PMIN    QMAX    QMIN    ITER    MODULUS COLOR   GO      ZOOM",
         "Mandelbrots, very fast, as large as you like", kMandelItems);

// FILL keeps its place although it has no handler: choosing it shows the not-installed panel and
// then leaves the level. Giving it a command later means replacing only the null in its leaf,
// while the strip and this array stay as they are.
constexpr std::array<const MenuNode*, 10> kDrawItems{
    &kDrawLine, &kDrawEllipse, &kDrawBox, &kDrawFill, &kDrawPoint,
    &kType,     &kDrawShade,   &kWidth,   &kApply,    &kMandel};
constexpr MenuNode kDraw =
    menu("LINE    ELLIPSE BOX     FILL    POINT   TEXT    SHADE   WIDTH   APPLY   MANDEL",
         "Draw lines, circles, boxes, dots.", kDrawItems);

// =============================================================================== /SCAN
constexpr MenuNode kHreducNone = leaf("No horizontal reduction", bound<selectScanReduction, 0x00>);
constexpr MenuNode kHreducHalf = leaf("1/2 horizontal reduction", bound<selectScanReduction, 0x40>);
constexpr MenuNode kHreducQuarter =
    leaf("1/4 horizontal reduction", bound<selectScanReduction, 0x80>);
// The values are codes in bits 6 and 7, so half is 0x40 and quarter is 0x80. The reduction,
// resolution, mode and density values each use a separate pair of bits, and a new code has to stay
// inside its own pair.
constexpr std::array<const MenuNode*, 3> kHreducItems{&kHreducNone, &kHreducHalf, &kHreducQuarter};
constexpr MenuNode kHreduc =
    menu("NONE    HALF    QUARTER", "Change the horizontal reduction", kHreducItems);

constexpr MenuNode kResol75 = leaf("75  dots per inch", bound<selectScanResolution, 0x00>);
constexpr MenuNode kResol150 = leaf("150 dots per inch", bound<selectScanResolution, 0x10>);
constexpr MenuNode kResol200 = leaf("200 dots per inch", bound<selectScanResolution, 0x20>);
constexpr MenuNode kResol300 = leaf("300 dots per inch", bound<selectScanResolution, 0x30>);
// These are codes in bits 4 and 5 and not the resolution itself: the items step by 0x10, so 300
// dots per inch, the fourth item, is 3 × 0x10 = 0x30. With that the four codes of this pair are
// used up.
constexpr std::array<const MenuNode*, 4> kResolItems{&kResol75, &kResol150, &kResol200, &kResol300};
constexpr MenuNode kResol =
    menu("75DPI   150DPI  200DPI  300DPI", "Change scan resolution 75DPI - 300DPI", kResolItems);

constexpr MenuNode kModeNormal = leaf("Normal 2 gradation input mode", bound<selectScanMode, 0x00>);
constexpr MenuNode kModeOr = leaf("2 value OR (not at 300 DPI)", bound<selectScanMode, 0x04>);
constexpr MenuNode kModeDither =
    leaf("DITHER. (simulate gray scaling)", bound<selectScanMode, 0x08>);
// The scan modes use bits 2 and 3, with 0x04 for the OR mode and 0x08 for dithering, and the
// normal mode leaves both bits clear.
constexpr std::array<const MenuNode*, 3> kModeItems{&kModeNormal, &kModeOr, &kModeDither};
constexpr MenuNode kMode =
    menu("NORMAL  2-OR    DITHER", "Scan mode (massage the dots)", kModeItems);

constexpr MenuNode kScanStandard = leaf("Standard density", bound<selectScanDensity, 0x00>);
constexpr MenuNode kScanDark =
    leaf("DARK compensate for dark pictures", bound<selectScanDensity, 0x01>);
constexpr MenuNode kScanLight =
    leaf("LIGHT compensates for light pictures", bound<selectScanDensity, 0x02>);
// Density takes the lowest two bits. Because the pairs do not overlap, one choice from each group
// can be combined without loss: 0x80, 0x30, 0x08 and 0x02 together give 0xBA, and each part can
// still be read back from it.
constexpr std::array<const MenuNode*, 3> kScanDensityItems{&kScanStandard, &kScanDark, &kScanLight};
constexpr MenuNode kScanDensity =
    menu("STANDRD DARK    LIGHT", "Darken or lighten - Adjust for dark or light pictures",
         kScanDensityItems);

constexpr MenuNode kScanPositive =
    leaf("Standard, white is white - black is black", bound<selectScanNegative, 0>);
constexpr MenuNode kScanNegative =
    leaf("Negative, white is black and black is white.", bound<selectScanNegative, 1>);
// This flag is 0 or 1 and would collide with bit 0 of the density codes, so it must be kept apart
// from them. POSIT comes first and passes 0, the reverse of the printer's menu, where NEGATE is
// item 0 and passes 1.
constexpr std::array<const MenuNode*, 2> kScanNegateItems{&kScanPositive, &kScanNegative};
constexpr MenuNode kScanNegate =
    menu("POSIT   NEGATE", "Make the picture negative", kScanNegateItems);

// Shared by IX-12 and PRINCTN.
constexpr std::array<const MenuNode*, 5> kDefaultItems{&kHreduc, &kResol, &kMode, &kScanDensity,
                                                       &kScanNegate};
// The first four items run from the highest pair of bits to the lowest, and NEGATE, which lies
// outside that scheme, comes last. Each item opens a level of its own, so choosing a value returns
// here and the next option can be set straight away if the command ends with endCommand.
constexpr MenuNode kDefault =
    menu("HREDUC  RESOL   MODE    DENSITY NEGATE",
         "Set Resolution, Mode, Density, Etc for Scanning", kDefaultItems);

constexpr MenuNode kIxRange = leaf("Specify a range", scanRangeCommand);
constexpr MenuNode kIxLocate = leaf("Locate the starting postion for Scan/Print", locateCommand);
constexpr MenuNode kIxScan = leaf("Start the scan!", scanCommand);
// DEFAULT is a submenu between leaves. Esc in it returns to this level with DEFAULT still
// highlighted, since the loop keeps its index while the child level runs.
constexpr std::array<const MenuNode*, 4> kIxItems{&kIxRange, &kIxLocate, &kDefault, &kIxScan};
constexpr MenuNode kIx12 = menu("RANGE   LOCATE  DEFAULT SCAN",
                                "Read image data from CANON Image Scanner IX-12", kIxItems);

constexpr MenuNode kPrincetonRange = leaf("Specify a range", scanRangeCommand);
constexpr MenuNode kPrincetonLocate =
    leaf("Locate the starting postion for Scan/Print", locateCommand);
constexpr MenuNode kPrincetonScan = leaf("Start the scan!", scanCommand);
// This menu has the same strip as the one above and leads to the same functions. The two differ in
// their own help lines and in their names in kScan, so a change to a scan command affects both.
constexpr std::array<const MenuNode*, 4> kPrincetonItems{&kPrincetonRange, &kPrincetonLocate,
                                                         &kDefault, &kPrincetonScan};
constexpr MenuNode kPrinceton =
    menu("RANGE   LOCATE  DEFAULT SCAN", "Read image through a Princeton Graphics Scanner",
         kPrincetonItems);

// Both children use kDefault, so there is one set of scan options and not one for each entry here.
constexpr std::array<const MenuNode*, 2> kScanItems{&kIx12, &kPrinceton};
constexpr MenuNode kScan =
    menu("IX-12   PRINCTN", "Read/write image data from CANON IX-12", kScanItems);

// =============================================================================== root
constexpr MenuNode kImage = leaf("Alter Picture shape and size", imageCommand);
constexpr MenuNode kVersion = leaf("Display current version of TALVEN.", versionCommand);

// The submenus listed here pull in the rest of the tree through their own arrays. Two nodes stay
// outside it: the breakpoint menu, which has its own accessor, and kPrintJob, which goes to the
// print commands.
constexpr std::array<const MenuNode*, 9> kRootItems{&kFile, &kEnvirn, &kPrint,   &kImage, &kDraw,
                                                    &kType, &kScan,   &kVersion, &kQuit};
// The help is empty because the loop draws the help of a level's highlighted child, and the root
// is the child of no node. QUIT starts at column 64, so the strip has 68 characters and there is
// room for one more item, provided QUIT is then padded to 8 columns.
constexpr MenuNode kRoot =
    menu("FILE    ENVIRN  PRINT   IMAGE   DRAW    TYPE    SCAN    VERSION QUIT", "", kRootItems);

}  // namespace

// The nodes have internal linkage, so code elsewhere gets at them through these four functions.
// They return references to constants with static storage, which stay valid for the whole run, so
// a caller may keep the reference or a pointer to it.
const MenuNode& rootMenu() {
    return kRoot;
}
// This gives the QUIT level on its own. When it is run directly there is no root level underneath,
// so Esc returns to whoever called runMenu.
const MenuNode& quitMenu() {
    return kQuit;
}
// No parent lists this menu, so this function is its only way in; leaving the level with Esc
// returns to the caller of runMenu.
const MenuNode& breakpointMenu() {
    return kBreakpoint;
}
// This is the record that ENVIRN CONFIG lists as PRINTER and not a copy, so both show the same
// items and call the same commands.
const MenuNode& printerConfigMenu() {
    return kPrinter;
}

}  // namespace talven
