// The menu tree against its description: every menu's items, in order, with their help lines as
// the design lists them (the table below is taken from the design's tables, not from the code),
// the strip layout, the shared nodes and the leaves' handlers.

#include "shell/menu_tree.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu_path.h"

namespace talven {
namespace {

// What an item opens. The tests compare it with isLeaf(), so kLeaf stands for a node that runs a
// command and kMenu for one that has a strip and children of its own.
enum Kind { kLeaf, kMenu };

// One item as its parent menu shows it. The views point at string literals, which live as long as
// the program, so the table owns no text and can be copied freely.
struct ExpectedItem {
    std::string_view name;
    // Compared character for character, so spelling, punctuation and double blanks count, as in
    // "75  dots per inch". A help line changed in the menu tree has to be changed here in the same
    // way.
    std::string_view help;
    // A kMenu item needs more than this mark: the menu behind it must have its own entry in
    // expectedTree(), or be the same node as a menu that has one. /DRAW/TEXT, for example, has no
    // entry because it leads to the /TYPE node.
    Kind kind;
};

// One menu with its whole list of items. A menu that can be reached by several paths is entered
// once, under one of them; the other paths stand in kSharedMenus.
struct ExpectedMenu {
    std::string_view path;  // "" the root menu, "breakpoint" the breakpoint menu
    // The order counts: item i here is held against child i of the node and against the name at
    // place i of the strip. Swapping two entries fails the test even if the set of items is right.
    std::vector<ExpectedItem> items;
};

// The tree as described, menu by menu.
const std::vector<ExpectedMenu>& expectedTree() {
    // Built on the first call and kept for the rest of the run, so the tests share one table and
    // may hold references into it. A new submenu needs two changes here: a kMenu item in its
    // parent's list and an entry of its own with the full path. Without the entry, the walk in
    // EveryMenuOfTheTreeIsOneTheDesignLists meets a node it does not know and fails.
    static const std::vector<ExpectedMenu> tree = {
        {"",
         {
             {"FILE", "Load, save, merge, and list files", kMenu},
             {"ENVIRN", "TALVEN Environment and optional features", kMenu},
             {"PRINT", "Print a Picture to a Disk file or a Printer", kMenu},
             {"IMAGE", "Alter Picture shape and size", kLeaf},
             {"DRAW", "Draw lines, circles, boxes, dots.", kMenu},
             {"TYPE", "Enter text on screen, Select active font", kMenu},
             {"SCAN", "Read/write image data from CANON IX-12", kMenu},
             {"VERSION", "Display current version of TALVEN.", kLeaf},
             {"QUIT", "Exit to operating system", kMenu},
         }},
        {"/FILE",
         {
             {"READ", "Load a file from disk into the workspace", kLeaf},
             {"SAVE", "Write picture information to disk", kLeaf},
             {"MERGE", "Combine a file from disk with the current picture", kLeaf},
             {"LIST", "List files or change disk or directory", kLeaf},
             {"INFO", "Display information from the header of a file", kLeaf},
             {"CHECK", "Check For Recognizeable file header", kLeaf},
         }},
        {"/ENVIRN",
         {
             {"CONFIG", "Set and Save configuration", kMenu},
             {"SCREEN", "Change the screen mode", kMenu},
             {"MACROS", "Set keyboard macros Alt-1 to Alt-9", kMenu},
             {"ERASE", "Erase the picture and start with a clean slate", kMenu},
         }},
        {"/ENVIRN/CONFIG",
         {
             {"VIRT", "Virtual Page width and Page dataset", kMenu},
             {"SCREEN", "Change the screen mode", kMenu},
             {"PRINTER", "Change printer defaults", kMenu},
             {"KEEP", "Save the configuration", kLeaf},
             {"DISPLAY", "Display the current configuration", kLeaf},
             {"BLIP", "Turn BLIP/BLOP sound off and on", kMenu},
             {"RANGE", "Use a Block Range or BOX range", kMenu},
             {"CLEAN", "Clean area or Leave area on TILT, SIZE and SHRINK", kMenu},
         }},
        {"/ENVIRN/CONFIG/VIRT",
         {
             {"1024", "1024 pels width (good for Mac pictures, etc)", kLeaf},
             {"2048", "2048 pels wide. 6-3/4 inches at 300 dpi", kLeaf},
             {"4096", "4096 pels wide. 13 inches at 300 dpi", kLeaf},
             {"8192", "8196 pels wide. 27 inches at 300 dpi", kLeaf},
             {"EMS", "Allocate EMS memory for virtual paging", kMenu},
             {"DISPLAY", "Display memory allocation", kLeaf},
         }},
        {"/ENVIRN/CONFIG/VIRT/EMS",
         {
             {"ALL", "Automatically Allocate all Available EMS", kLeaf},
             {"128", "Allocate 128K of EMS memory for paging", kLeaf},
             {"256", "Allocate 256K of EMS memory for paging", kLeaf},
             {"512", "Allocate 512K of EMS memory for paging", kLeaf},
             {"MEG", "Allocate 1 Meg of EMS memory for paging", kLeaf},
             {"B-1.5M", "Allocate 1.5 Megs of EMS memory for paging", kLeaf},
             {"C-2M", "Allocate 2 Megs of EMS memory for paging", kLeaf},
             {"C-3M", "Allocate 3 Megs of EMS memory for paging", kLeaf},
             {"D-4M", "Allocate 4 Megs of EMS memory for paging", kLeaf},
             {"UNALLOC", "Deallocate all EMS memory", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER",
         {
             {"MODEL", "Change the default printer type", kMenu},
             {"PORT", "Select from LPT1-3 or COM1-3", kMenu},
             {"DENSITY", "Select graphics density. (Selects closest for your printer)", kMenu},
             {"ORIENT", "Select orientation. (HP LaserJet, only)", kMenu},
             {"NEGATE", "Select negative or positive printing", kMenu},
             {"STRIKES", "Switch from draft to dark printing (dot matrix)", kMenu},
         }},
        {"/ENVIRN/CONFIG/PRINTER/MODEL",
         {
             {"DOT", "Dot matrix printers", kMenu},
             {"LASER", "Laser Printers", kMenu},
         }},
        {"/ENVIRN/CONFIG/PRINTER/MODEL/DOT",
         {
             {"IBM", "IBM graphics printer", kLeaf},
             {"EPSON", "Epson and Compatible printers", kLeaf},
             {"8510", "C.ITOH 8510 or NCR 6411-8510", kLeaf},
             {"TOSHIBA", "Toshiba P321", kLeaf},
             {"PROPRT", "IBM Proprinter", kLeaf},
             {"24PROPR", "IBM Proprinter P24, high density", kLeaf},
             {"GEMINI", "GEMINI 10X or 15X (please report if fixed)", kLeaf},
             {"LQnnnn", "Epson LQ1000/LQ800 24 wire modes", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/MODEL/LASER",
         {
             {"HPLJ", "Hewlett Packard Laser Jet", kLeaf},
             {"RICOH", "Ricoh LP4080R", kLeaf},
             {"CANONLB", "Canon LaserBeam LBP-8A2 Printer", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/PORT",
         {
             {"LPT", "Set printer to LPT1 to LPT3", kMenu},
             {"COM", "Set printer to COM1 to COM3", kMenu},
         }},
        {"/ENVIRN/CONFIG/PRINTER/PORT/LPT",
         {
             {"1", "All output will go to LPT1:", kLeaf},
             {"2", "All output will go to LPT2:", kLeaf},
             {"3", "All output will go to LPT3:", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM",
         {
             {"BAUD", "Set printer Baud rate", kMenu},
             {"PARITY", "Set printer Parity", kMenu},
             {"INIT", "Initialize printer port to correct Baud and Parity", kLeaf},
             {"1", "All output will go to COM1:", kLeaf},
             {"2", "All output will go to COM2:", kLeaf},
             {"3", "All output will go to COM3:", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/BAUD",
         {
             {"1200", "Set rate to 1200 baud", kLeaf},
             {"2400", "Set rate to 2400 baud", kLeaf},
             {"4800", "Set rate to 4800 baud", kLeaf},
             {"9600", "Set rate to 9600 baud", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/PORT/COM/PARITY",
         {
             {"N,8,1", "Set parity to NONE with 8 data bits and one stop bit", kLeaf},
             {"E,7,1", "Set parity to EVEN with 7 data bits and one stop bit", kLeaf},
             {"I,7,1", "Set parity to IGNORE with 7 data bits and one stop bit", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/DENSITY",
         {
             {"1", "Low density", kLeaf},
             {"2", "Medium density", kLeaf},
             {"3", "High density", kLeaf},
             {"4", "Highest density.", kLeaf},
             {"5", "Epson FX CRT mode. (Not LJ or BJ80 compatible)", kLeaf},
             {"6", "EPSON FX 1 to 1 plotter mode (Not LJ or BJ80 compatible)", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/ORIENT",
         {
             {"PORTR", "Portrait. (default)", kLeaf},
             {"LAND", "Landscape Mode. (Sideways printing)", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/NEGATE",
         {
             {"NEGATE", "Print output as negative image (default)", kLeaf},
             {"POSIT", "Print positive output (opposite of screen)", kLeaf},
         }},
        {"/ENVIRN/CONFIG/PRINTER/STRIKES",
         {
             {"ONE", "Draft, one pass of the print head", kLeaf},
             {"TWO", "Darker, two passes of the print head", kLeaf},
         }},
        {"/ENVIRN/CONFIG/BLIP",
         {
             {"ON", "Turn ON the blip/blop", kLeaf},
             {"QUIET", "Silence is golden", kLeaf},
         }},
        {"/ENVIRN/CONFIG/RANGE",
         {
             {"BOX", "USE the big Block BOX range indicator", kLeaf},
             {"LINE", "Use a line outline range indicator", kLeaf},
         }},
        {"/ENVIRN/CONFIG/CLEAN",
         {
             {"LEAVE", "Leave old picture on TILT, SIZE and SHRINK", kLeaf},
             {"CLEAN", "CLEAN out old picture on TILT, SIZE, and SHRINK", kLeaf},
         }},
        {"/ENVIRN/SCREEN",
         {
             {"VIDEO", "Select a Video Screen Mode", kLeaf},
             {"COLOR", "COLOR Planes for EGA and VGA", kMenu},
         }},
        {"/ENVIRN/SCREEN/COLOR",
         {
             {"1", "One color Plane (black and white)", kLeaf},
             {"4", "Four color Planes - 16 colors", kLeaf},
         }},
        {"/ENVIRN/MACROS",
         {
             {"1", "Enter Keyboard string started by pressing Alt-1", kLeaf},
             {"2", "Enter Keyboard string started by pressing Alt-2", kLeaf},
             {"3", "Enter Keyboard string started by pressing Alt-3", kLeaf},
             {"4", "Enter Keyboard string started by pressing Alt-4", kLeaf},
             {"5", "Enter Keyboard string started by pressing Alt-5", kLeaf},
             {"6", "Enter Keyboard string started by pressing Alt-6", kLeaf},
             {"7", "Enter Keyboard string started by pressing Alt-7", kLeaf},
             {"8", "Enter Keyboard string started by pressing Alt-8", kLeaf},
             {"9", "Enter Keyboard string started by pressing Alt-9", kLeaf},
         }},
        {"/ENVIRN/ERASE",
         {
             {"NO", "No, don't erase the picture", kLeaf},
             {"YES", "Yes, Erase the whole picture", kLeaf},
         }},
        {"/PRINT",
         {
             {"PRINTER", "Print to a printer", kLeaf},
             {"FILE", "Print to a disk file", kLeaf},
             {"CAPCard", "Print to a LaserMaster Corp. CAPCard", kMenu},
         }},
        {"/PRINT/CAPCard",
         {
             {"RANGE", "Specify a range", kLeaf},
             {"LOCATE", "Locate the starting postion for Scan/Print", kLeaf},
             {"GO", "Start printing after setting range and start", kLeaf},
             {"PAGE", "Issue a Page eject to printer", kLeaf},
         }},
        {"/DRAW",
         {
             {"LINE", "Draw a line", kLeaf},
             {"ELLIPSE", "Draw a circles and circle-like shapes", kLeaf},
             {"BOX", "Draw a squares and rectangles", kLeaf},
             {"FILL", "Fill an area with a color", kLeaf},
             {"POINT", "Etch-a-sketch", kLeaf},
             {"TEXT", "Enter text on screen, Select active font", kMenu},
             {"SHADE", "Change drawing color or fill pattern", kLeaf},
             {"WIDTH", "Change the thickness of lines", kMenu},
             {"APPLY", "Overlay, Inlay or Merge Lines and patterns", kMenu},
             {"MANDEL", "Mandelbrots, very fast, as large as you like", kMenu},
         }},
        {"/DRAW/WIDTH",
         {
             {"1", "1 pel wide", kLeaf},
             {"2", "2 pels wide", kLeaf},
             {"3", "3 pels wide", kLeaf},
             {"4", "4 pels wide", kLeaf},
             {"5", "5 pels wide", kLeaf},
             {"6", "6 pels wide", kLeaf},
             {"7", "7 pels wide", kLeaf},
             {"8", "8 pels wide", kLeaf},
         }},
        {"/DRAW/APPLY",
         {
             {"PUNCH", "Lay in the Dot no matter what", kLeaf},
             {"XOR", "Exclusive or the dot with the background (INLAY)", kLeaf},
             {"OR", "Merge the line in with the background", kLeaf},
             {"NEG PU", "Negative punch, blacks are are white and vice-versa", kLeaf},
             {"A-NEGX", "Negative, Exclusive or the dot with the background (INLAY)", kLeaf},
             {"B-NEGO", "Negative, Merge the line in with the background", kLeaf},
         }},
        {"/DRAW/MANDEL",
         {
             {"RANGE", "Set the range where Mandelbrot will go", kLeaf},
             {"PMAX", "Pmax - right bound of range in complex plane. (-2.5 to + 1)", kLeaf},
             {"PMIN", "Pmin - left bound of range in complex plane. (-2.5 to + 1)", kLeaf},
             {"QMAX", "Qmax - upper bound of range in complex plane. (-1 to + 1)", kLeaf},
             {"QMIN", "Qmin - lower bound of range in complex plane. (-1 to + 1)", kLeaf},
             {"ITER", "Max iterations (100-10000). Small = fast, large = more detail", kLeaf},
             {"MODULUS", "Max Modulus. (1000-10000). Small = fast, large = more detail", kLeaf},
             {"COLOR", "Various ways of recording color information", kMenu},
             {"GO", "Start the Mandelbrot calculation", kLeaf},
             {"ZOOM", "Zoom in on portion of fractal.", kLeaf},
         }},
        {"/DRAW/MANDEL/COLOR",
         {
             {"0", "Mod 16 of color. Most detailed. May be too \"busy\"", kLeaf},
             {"1", "Shift 1 mod 16. More detail", kLeaf},
             {"2", "Shift 2 mod 16. Average detail", kLeaf},
             {"3", "Shift 3 mod 16. Less detail, better view.", kLeaf},
             {"4", "Shift 4 mod 16. least detail, best over all view.", kLeaf},
             {"DITHER", "Monochrome only, does a simple dither", kMenu},
             {"PLANES", "COLOR Planes for EGA and VGA", kMenu},
         }},
        {"/DRAW/MANDEL/COLOR/DITHER",
         {
             {"ON", "Set dithering ON", kLeaf},
             {"F-Off", "Set dithering OFF", kLeaf},
         }},
        {"/TYPE",
         {
             {"TYPE", "Enter text", kLeaf},
             {"FONT", "Select font", kMenu},
             {"SCALE", "Choose a font vertical scale", kMenu},
             {"COLOR", "Select font color attributes", kMenu},
         }},
        {"/TYPE/FONT",
         {
             {"0", "Select Font 0 as active font", kLeaf},
             {"1", "Select Font 1 as active font", kLeaf},
             {"2", "Select Font 2 as active font", kLeaf},
             {"3", "Select Font 3 as active font", kLeaf},
             {"4", "Select Font 4 as active font", kLeaf},
         }},
        {"/TYPE/SCALE",
         {
             {"HALF", "Select 1/2 size font", kLeaf},
             {"1", "Select normal size font", kLeaf},
             {"2", "Select double sized font", kLeaf},
             {"4", "Select qaudruple sized font", kLeaf},
         }},
        {"/TYPE/COLOR",
         {
             {"B on W", "Black background and white letters", kLeaf},
             {"W on B", "White background and black letters", kLeaf},
             {"1-OR", "OR a black background white letters", kLeaf},
             {"2-OR", "OR a white background to black background", kLeaf},
             {"3-AND", "AND a black background white letters", kLeaf},
             {"4-AND", "AND a white background to black background", kLeaf},
             {"5-XOR", "XOR a black background white letters", kLeaf},
             {"6-XOR", "XOR a white background to black background", kLeaf},
         }},
        {"/SCAN",
         {
             {"IX-12", "Read image data from CANON Image Scanner IX-12", kMenu},
             {"PRINCTN", "Read image through a Princeton Graphics Scanner", kMenu},
         }},
        {"/SCAN/IX-12",
         {
             {"RANGE", "Specify a range", kLeaf},
             {"LOCATE", "Locate the starting postion for Scan/Print", kLeaf},
             {"DEFAULT", "Set Resolution, Mode, Density, Etc for Scanning", kMenu},
             {"SCAN", "Start the scan!", kLeaf},
         }},
        {"/SCAN/IX-12/DEFAULT",
         {
             {"HREDUC", "Change the horizontal reduction", kMenu},
             {"RESOL", "Change scan resolution 75DPI - 300DPI", kMenu},
             {"MODE", "Scan mode (massage the dots)", kMenu},
             {"DENSITY", "Darken or lighten - Adjust for dark or light pictures", kMenu},
             {"NEGATE", "Make the picture negative", kMenu},
         }},
        {"/SCAN/IX-12/DEFAULT/HREDUC",
         {
             {"NONE", "No horizontal reduction", kLeaf},
             {"HALF", "1/2 horizontal reduction", kLeaf},
             {"QUARTER", "1/4 horizontal reduction", kLeaf},
         }},
        {"/SCAN/IX-12/DEFAULT/RESOL",
         {
             {"75DPI", "75  dots per inch", kLeaf},
             {"150DPI", "150 dots per inch", kLeaf},
             {"200DPI", "200 dots per inch", kLeaf},
             {"300DPI", "300 dots per inch", kLeaf},
         }},
        {"/SCAN/IX-12/DEFAULT/MODE",
         {
             {"NORMAL", "Normal 2 gradation input mode", kLeaf},
             {"2-OR", "2 value OR (not at 300 DPI)", kLeaf},
             {"DITHER", "DITHER. (simulate gray scaling)", kLeaf},
         }},
        {"/SCAN/IX-12/DEFAULT/DENSITY",
         {
             {"STANDRD", "Standard density", kLeaf},
             {"DARK", "DARK compensate for dark pictures", kLeaf},
             {"LIGHT", "LIGHT compensates for light pictures", kLeaf},
         }},
        {"/SCAN/IX-12/DEFAULT/NEGATE",
         {
             {"POSIT", "Standard, white is white - black is black", kLeaf},
             {"NEGATE", "Negative, white is black and black is white.", kLeaf},
         }},
        {"/SCAN/PRINCTN",
         {
             {"RANGE", "Specify a range", kLeaf},
             {"LOCATE", "Locate the starting postion for Scan/Print", kLeaf},
             {"DEFAULT", "Set Resolution, Mode, Density, Etc for Scanning", kMenu},
             {"SCAN", "Start the scan!", kLeaf},
         }},
        {"/QUIT",
         {
             {"NO", "No, do not exit at this time", kLeaf},
             {"YES", "Yes, Exit TALVEN", kLeaf},
         }},
        {"breakpoint",
         {
             {"0", "Turn off breakpoint", kLeaf},
             {"1", "1 - Initial screen mode setup", kLeaf},
             {"2", "2 - Start of Menu tree", kLeaf},
             {"3", "3 - Start of Module execution from tree", kLeaf},
             {"4", "4 - Enter file header check", kLeaf},
             {"5", "5 - Enter file body decompress", kLeaf},
             {"6", "6 - Enter file header write", kLeaf},
             {"7", "7 - Enter file body compress", kLeaf},
             {"8", "8 - Enter print file GO", kLeaf},
             {"9", "9 - Various (let me suprise you)", kLeaf},
         }},
    };
    return tree;
}

// The paths the design gives as "same as" another menu.
const std::vector<std::pair<std::string_view, std::string_view>> kSharedMenus = {
    {"/ENVIRN/CONFIG/SCREEN", "/ENVIRN/SCREEN"},
    {"/DRAW/TEXT", "/TYPE"},
    {"/DRAW/MANDEL/COLOR/PLANES", "/ENVIRN/SCREEN/COLOR"},
    {"/SCAN/PRINCTN/DEFAULT", "/SCAN/IX-12/DEFAULT"},
};

using test::itemName;
using test::nodeAt;

// The strip of a menu as the menu tree lays it out: each name padded to 8 columns but the last.
std::string stripOf(const std::vector<ExpectedItem>& items) {
    // Builds the text by the layout rule from the names alone, so that it can be held against the
    // strip stored in the node. For FILE, ENVIRN and PRINT the names start at columns 0, 8 and 16.
    std::string strip;
    for (const ExpectedItem& item : items) {
        // Rounds the length up to the next multiple of 8 before a further name is added: after
        // FILE, 4 becomes (4 + 7) / 8 * 8 = 8, and after ENVIRN, 14 becomes 16. Padding before a
        // name and not after it keeps the last one free of trailing blanks. A name of exactly 8
        // letters would get no blank at all, since 8 rounds to 8, and a longer one would push its
        // followers out of their columns.
        if (!strip.empty()) strip.resize(((strip.size() + 7) / 8) * 8, ' ');
        strip += item.name;
    }
    // The length is 8 times the number of items before the last, plus the last name: the root
    // menu's nine items give 8 * 8 + 4 = 68.
    return strip;
}

// Goes from the table to the tree, so it finds items that are missing, renamed, reordered or added
// within a listed menu. A whole menu that the table does not know is the business of the walk from
// the root further down.
TEST(MenuTree, EveryMenuHasTheItemsAndHelpLinesAsDesigned) {
    for (const ExpectedMenu& menu : expectedTree()) {
        // The trace tells which menu a failure belongs to; for the root menu it is an empty text.
        SCOPED_TRACE(std::string(menu.path));
        const MenuNode* node = nodeAt(menu.path);
        // The ASSERT lines guard what follows: the node is dereferenced next, so a path that leads
        // nowhere must stop here. An ASSERT ends the whole test and leaves the later menus
        // unchecked, while a failed EXPECT lets the loop go on.
        ASSERT_NE(node, nullptr);
        // A leaf has no strip and children to compare, so a path that ends on one is stopped
        // before those checks.
        ASSERT_FALSE(node->isLeaf());
        // Compares the strip as one text, which also catches wrong padding or a trailing blank
        // that a comparison name by name could miss.
        EXPECT_EQ(node->strip, stripOf(menu.items));
        // Must come before the loop, which takes its bound from the table but indexes the node's
        // children. With fewer children than expected items, children[i] would run past the end.
        ASSERT_EQ(node->children.size(), menu.items.size());
        for (std::size_t i = 0; i < menu.items.size(); ++i) {
            const ExpectedItem& item = menu.items[i];
            // A second trace inside the first, so that a failure shows both the menu and the item.
            // It goes away at the end of each round.
            SCOPED_TRACE(std::string(item.name));
            // Ties the name to the same index as the child below. A strip in the right order over
            // children in the wrong order would show one item and open another; the help and kind
            // checks on child i are there to notice that.
            EXPECT_EQ(itemName(*node, i), item.name);
            EXPECT_EQ(node->children[i]->help, item.help);
            // Both sides are truth values, so a menu listed as a leaf fails just as a leaf listed
            // as a menu does.
            EXPECT_EQ(node->children[i]->isLeaf(), item.kind == kLeaf);
        }
    }
}

// Checks the column rule on the node's own strip without going through stripOf(), so the two do
// not share a mistake. The paths must resolve here, since the node is dereferenced at once.
TEST(MenuTree, StripsPutItemIAtColumnEightTimesIWithABlankBetween) {
    for (const ExpectedMenu& menu : expectedTree()) {
        SCOPED_TRACE(std::string(menu.path));
        const MenuNode& node = *nodeAt(menu.path);
        // Ten cells of 8 columns fill 80 columns, so an eleventh item would start beyond them.
        EXPECT_LE(node.children.size(), 10u);
        // With ten items the last name starts at column 72 and may have 7 letters, which makes 79.
        // The EMS menu reaches this limit exactly with UNALLOC as its tenth item.
        EXPECT_LE(node.strip.size(), 79u);
        // Stops before the last item, which has no neighbour to be kept apart from and no padding
        // after it. Writing i + 1 < size rather than i < size - 1 also keeps the unsigned bound
        // from wrapping round if a menu had no children.
        for (std::size_t i = 0; i + 1 < node.children.size(); ++i) {
            // Column 8 * i + 7 is the last one of cell i. In the DRAW menu, ELLIPSE is item 1 and
            // fills columns 8 to 14, so column 15 must be blank. The check therefore limits each
            // name but the last to 7 letters; with 8 it would run into the next name.
            EXPECT_EQ(node.strip[8 * i + 7], ' ') << i;
        }
    }
}

// Sharing means the same address and not equal contents, so a copy with the same items fails. With
// one node, a change to its items or handlers shows on each path that leads to it.
TEST(MenuTree, SharedMenusAreOneNode) {
    for (const auto& [alias, original] : kSharedMenus) {
        SCOPED_TRACE(std::string(alias));
        // Comes first because two paths that both lead nowhere would give two null pointers, and
        // the comparison below would call them equal.
        ASSERT_NE(nodeAt(original), nullptr);
        EXPECT_EQ(nodeAt(alias), nodeAt(original));
    }
    // The functions that hand out a menu directly must give the very node that hangs in the tree,
    // so that a caller who opens the menu without walking a path gets the same items.
    EXPECT_EQ(nodeAt("/QUIT"), &quitMenu());
    EXPECT_EQ(nodeAt("/ENVIRN/CONFIG/PRINTER"), &printerConfigMenu());
    // Help lines are otherwise checked through the item in the parent menu. The breakpoint menu is
    // an item of no listed menu, so its help line needs a check of its own.
    EXPECT_EQ(breakpointMenu().help, "Set debug INT 3 breakpoints (true hackers only)");
}

// Goes the other way from the first test, from the tree to the table: it walks from the root and
// expects each menu it meets to be listed. Together the two leave no room for a menu that is in
// the tree but not in the design, or the reverse.
TEST(MenuTree, EveryMenuOfTheTreeIsOneTheDesignLists) {
    std::set<const MenuNode*> listed;
    // Collects node addresses and not paths, so a shared menu counts as listed whichever way the
    // walk reaches it. Being a set, it holds a node once; two entries for the same node would make
    // it smaller than the table and upset the count at the end.
    for (const ExpectedMenu& menu : expectedTree()) listed.insert(nodeAt(menu.path));
    // A stack of nodes still to visit, starting with the root. The order of the visits does not
    // matter, as the results are sets.
    std::vector<const MenuNode*> pending = {&rootMenu()};
    // The menus already expanded, without the leaves. Each of them is expected in listed, so when
    // the final count is one short of listed, exactly one listed menu was not reached, and that is
    // the breakpoint menu.
    std::set<const MenuNode*> seen;
    while (!pending.empty()) {
        // The top is copied out before the pop, because pop_back() returns nothing and ends the
        // life of the element.
        const MenuNode* node = pending.back();
        pending.pop_back();
        // The leaf test must stand first: it keeps leaves out of seen, which would otherwise grow
        // past the number of menus. For a menu, insert() reports false in second if the node was
        // already there. The /TYPE node is pushed twice, once by the root and once by DRAW, but is
        // expanded a single time, and this also lets the walk end if menus ever led back to each
        // other.
        if (node->isLeaf() || !seen.insert(node).second) continue;
        // Shows the strip on failure, since a node reached in this way carries no path that could
        // be printed.
        EXPECT_TRUE(listed.count(node) != 0) << node->strip;
        // Pushes leaves as well as menus; the test at the top of the loop sorts them out when
        // their turn comes.
        for (const MenuNode* c : node->children) pending.push_back(c);
    }
    // All listed menus but the breakpoint menu hang in the tree.
    EXPECT_EQ(seen.size() + 1, listed.size());
}

// Pins the list of leaves without a handler in both directions. A leaf that loses its handler
// fails the test, and so does giving /DRAW/FILL one, in which case the expected list has to change
// with it.
TEST(MenuTree, OnlyDrawFillIsNotInstalled) {
    std::vector<std::string> withoutHandler;
    // Goes by the table, so a leaf in a shared menu is reported once, under its listed path. The
    // breakpoint menu is covered too, though it does not hang in the tree.
    for (const ExpectedMenu& menu : expectedTree()) {
        const MenuNode& node = *nodeAt(menu.path);
        for (std::size_t i = 0; i < node.children.size(); ++i) {
            const MenuNode& c = *node.children[i];
            // A menu is left out whatever its handler is, because choosing it opens its children;
            // the rule is about items that end a path.
            if (c.isLeaf() && c.handler == nullptr) {
                // For DRAW this gives "/DRAW" + "/" + "FILL". The root's empty path works the same
                // way and would give "/IMAGE".
                withoutHandler.push_back(std::string(menu.path) + "/" + itemName(node, i));
            }
        }
    }
    // Compares the whole list, so a failure prints the path of each leaf found. The order is that
    // of the table, which matters once more than one path is expected.
    EXPECT_EQ(withoutHandler, std::vector<std::string>{"/DRAW/FILL"});
}

}  // namespace
}  // namespace talven
