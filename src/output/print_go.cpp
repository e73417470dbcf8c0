// GO: the range normalised as every area command has it, refused when it is empty, then one
// job through the strip engine with the driver of the settings' model, every byte through
// sendByte. An Esc, or a printer that does not take a byte, ends the command inside sendByte;
// nothing of the job is sent after it.

#include "output/print_go.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "core/progress_mark.h"
#include "core/system.h"
#include "core/tones.h"
#include "display/refresh.h"
#include "display/screen_text.h"
#include "draw/range.h"
#include "output/printer_drivers.h"
#include "output/send_byte.h"
#include "output/strip_engine.h"
#include "ui/keys.h"

namespace talven {

namespace {

constexpr char kNoRangeText[] =
    "YOU MUST SELECT A VALID RANGE BEFORE PRINTING\r\nPRESS ANY KEY TO CONTINUE";
// The bit-image and raster commands count their data in fields of a fixed size; a range whose
// count does not fit is not sent at all, rather than with a count the printer would misread.
constexpr char kTooWideText[] =
    "THE RANGE IS TOO WIDE FOR THIS PRINTER\r\nPRESS ANY KEY TO CONTINUE";

// Where the print commands show their panels.
constexpr int kPanelX = 8;
constexpr int kPanelY = 52;

void refuse(System& system, std::string_view text) {
    setTextCursor(system, kPanelX, kPanelY, kPanelX);
    showBox(system, text);
    readKey(system);
    setTextCursor(system, 0, 0, 0);
    refreshWindow(system);
}

}  // namespace

void printGoCommand(System& system) {
    system.print.secondPass = false;
    progressReset(system);
    Range& r = system.pointer.range;
    normaliseRange(r);
    const int rowBytes = system.page.rowBytes();
    PrintArea area;
    area.left = r.startByte;
    area.top = r.startRow;
    area.height = r.rangeHeight;
    // A range reaches right of the page only through corners set outside a selection: the row
    // ends at the page's edge. Rows past the page's end print no dots.
    area.widthBytes = std::min<int>(r.rangeWidthBytes, rowBytes - area.left);
    area.paperRow = system.page.pageRows;
    area.paperPel = rowBytes * 8;
    if (area.left < 0 || area.top < 0 || area.widthBytes <= 0 || area.height <= 0) {
        blip(system);
        refuse(system, kNoRangeText);
        return;
    }
    // A model number no MODEL item stores (a settings file of another build) has no driver.
    const PrinterDriver* driver = printerDriver(system.settings.wordAt(Settings::kPrinterModel));
    if (driver == nullptr) {
        blop(system);
        return;
    }
    const std::optional<PrintJob> job =
        preparePrintJob(*driver, area, printSetupOf(system.settings));
    if (!job) {
        blop(system);
        refuse(system, kTooWideText);
        return;
    }
    SendByteSink sink(system);
    runPrintJob(system, *job, sink);
    refreshWindow(system);
}

}  // namespace talven
