#pragma once
// The strip engine: one print loop for every printer model. It cuts the range into strips as
// tall as the model's print head (one row for the page printers), reads each strip's rows in
// place through the page store's primary cursor, and frames the job and its strips with the
// driver's commands:
//
//   jobStart; for each pass: stripStart, the strip's byte columns; stripEnd after a strip; jobEnd
//
// With two strikes each strip is sent twice, the second pass straight after the first with no
// stripEnd between (so no paper movement of the engine's own). The last strip takes its missing
// rows from below the range, as they are on the page; rows past the paper's end print no dots.
// The page is only read, never changed. Every byte leaves through one PrintSink, so the
// workbench (sendByte), the converter (its output file) and the tests share the engine.
//
// A strip's bytes are built whole and handed to the sink in one span, in exactly the order the
// driver operations give them.

#include <cstdint>
#include <optional>
#include <vector>

#include "core/settings.h"
#include "output/print_sink.h"
#include "output/printer_drivers.h"

namespace talven {

struct System;

// The part of the page a job prints, and where the paper ends.
struct PrintArea {
    int left = 0;        // the range's left byte column
    int widthBytes = 0;  // W
    int top = 0;         // the range's first row
    int height = 0;      // H, in rows
    // Rows from `paperRow` down and pels from `paperPel` rightward print no dots: the page's
    // end for the workbench, the picture's edges for the converter. The engine never reads past
    // the page, whatever these say.
    int paperRow = 0;
    int paperPel = 0;
};

// The print settings a job uses.
struct PrintSetup {
    std::uint8_t density = 0;  // `printDensity`, 0 … 5
    bool negative = true;      // `printNegative`: data bytes inverted, a page bit 0 prints a dot
    bool twoStrikes = false;   // `twoStrikes`: every strip sent twice
};

PrintSetup printSetupOf(const Settings& settings);

// A job ready to send: its driver, area, settings and the command strings filled at job start.
struct PrintJob {
    const PrinterDriver* driver = nullptr;
    PrintArea area;
    PrintSetup setup;
    std::vector<std::uint8_t> jobStart;
    std::vector<std::uint8_t> stripStart;
    std::vector<std::uint8_t> stripEnd;
    std::vector<std::uint8_t> jobEnd;
};

// Fills the driver's templates for the area. Nothing when the area is empty or a count of the
// job does not fit its command; such a job is refused before anything is sent.
std::optional<PrintJob> preparePrintJob(const PrinterDriver& driver, const PrintArea& area,
                                        const PrintSetup& setup);

// The passes the job makes: ⌈H / pins⌉ strips, doubled with two strikes, at least one.
int passCount(const PrintJob& job);

// Sends the whole job through `sink`. Maps the page store's primary cursor (left on the last
// strip's top band), toggles the print state's secondPass, and ticks the progress mark when the
// count of passes still to make is a multiple of 8.
void runPrintJob(System& system, const PrintJob& job, PrintSink& sink);

}  // namespace talven
