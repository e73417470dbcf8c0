#pragma once
// What the print tests share: a sink that keeps the stream, the printer language each model
// speaks, and the check of a printout against the page it was printed from.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "alter/alter_page.h"
#include "output/print_sink.h"
#include "output/printer_language.h"
#include "ui/option_texts.h"

namespace talven::print_test {

// Keeps every byte, and counts how they came.
class BufferSink : public PrintSink {
public:
    void send(std::uint8_t byte) override {
        bytes.push_back(byte);
        ++singles;
    }
    void send(std::span<const std::uint8_t> span) override {
        bytes.insert(bytes.end(), span.begin(), span.end());
        ++spans;
    }
    std::vector<std::uint8_t> bytes;
    int singles = 0;
    int spans = 0;
};

// How a printer of each model reads its stream: the language, the pins a pass carries, and
// whether each pass goes onto fresh paper (a page printer's raster rows; the dot-matrix models
// whose strip header feeds the paper itself).
struct ModelLanguage {
    std::uint16_t model;
    Dialect dialect;
    int pins;
    bool passFeeds;
};

inline constexpr ModelLanguage kLanguages[] = {
    {printer_model::kIbm, Dialect::Epson, 8, false},
    {printer_model::kHpLaserJet, Dialect::LaserJet, 1, true},
    {printer_model::kRicoh, Dialect::Ricoh, 1, true},
    {printer_model::kEpson, Dialect::Epson, 8, false},
    {printer_model::kCItoh8510, Dialect::CItoh, 8, false},
    {printer_model::kCanonLbp, Dialect::Canon, 1, true},
    {printer_model::kToshiba, Dialect::Toshiba, 24, false},
    {printer_model::kGemini, Dialect::Epson, 8, false},
    {printer_model::kOkidata, Dialect::Okidata, 7, false},
    {printer_model::kCentronix, Dialect::Centronix, 6, false},
    {printer_model::kProprinter, Dialect::Epson, 8, false},
    {printer_model::kNecPinwriter, Dialect::Epson, 24, false},
    {printer_model::kProprinter24, Dialect::Epson, 24, true},
    {printer_model::kEpsonLq, Dialect::Epson, 24, true},
};

// What was printed, and where the paper was.
struct Printed {
    int left = 0;  // byte column
    int widthBytes = 0;
    int top = 0;
    int height = 0;
    int paperRow = 0;  // rows from here down print no dots
    int paperPel = 0;  // pels from here rightward print no dots
    bool negative = true;
    bool twoStrikes = false;
};

// Whether the printer should have put a dot for page row `row`, pel `pel`.
inline bool dotExpected(const alter_test::PagePicture& page, const Printed& p, int row, int pel) {
    if (row >= p.paperRow || pel >= p.paperPel) return false;
    const bool set = (page.at(row, pel / 8) >> (7 - pel % 8) & 1) != 0;
    return set != p.negative;
}

// Checks that the printout holds the range's strips, each as often as the strikes say, every
// pass with the dots of the rows it covers, and that the paper moved between strips and, unless
// the model feeds it for every pass, not between the two passes of a strip.
inline void expectPrintout(const Printout& out, const ModelLanguage& language, int stripRows,
                           const alter_test::PagePicture& page, const Printed& p) {
    ASSERT_TRUE(out.faults.empty()) << out.faults.front();
    const int strikes = p.twoStrikes ? 2 : 1;
    const int strips = (p.height + stripRows - 1) / stripRows;
    ASSERT_EQ(out.passes.size(), static_cast<std::size_t>(strips * strikes));
    int wrong = 0;
    std::string first;
    for (int s = 0; s < strips; ++s) {
        for (int strike = 0; strike < strikes; ++strike) {
            const Pass& pass = out.passes[static_cast<std::size_t>(s * strikes + strike)];
            ASSERT_EQ(pass.pins, language.pins);
            ASSERT_EQ(pass.columns, p.widthBytes * 8);
            for (int pin = 0; pin < pass.pins; ++pin) {
                const int row = p.top + s * stripRows + pin;
                for (int c = 0; c < pass.columns; ++c) {
                    const int pel = p.left * 8 + c;
                    if (pass.dot(pin, c) == dotExpected(page, p, row, pel)) continue;
                    if (wrong++ == 0) {
                        first = "strip " + std::to_string(s) + " pass " + std::to_string(strike) +
                                " pin " + std::to_string(pin) + " column " + std::to_string(c);
                    }
                }
            }
            if (strike == 1) {
                const long before = out.passes[static_cast<std::size_t>(s * 2)].paper;
                if (language.passFeeds) {
                    EXPECT_GT(pass.paper, before) << "strip " << s;
                } else {
                    EXPECT_EQ(pass.paper, before) << "strip " << s;
                }
            }
        }
        if (s > 0) {
            EXPECT_GT(out.passes[static_cast<std::size_t>(s * strikes)].paper,
                      out.passes[static_cast<std::size_t>((s - 1) * strikes + strikes - 1)].paper)
                << "strip " << s;
        }
    }
    EXPECT_EQ(wrong, 0) << "first wrong dot at " << first;
}

}  // namespace talven::print_test
