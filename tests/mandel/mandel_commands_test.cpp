// The DRAW MANDEL commands on a system in VGA mode 12h: GO's picture in the page against the
// generator written from its definition, in each colour mapping, its refusals, Esc during a
// picture, four colour planes, RANGE and ZOOM.

#include "mandel/mandel_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unwinds.h"
#include "display/display_setup.h"
#include "mandel/fixed48.h"
#include "mandel/number_entry.h"
#include "mandel_reference.h"
#include "support/screen_script.h"
#include "support/test_system.h"
#include "ui/tone_sequence.h"

namespace talven {
namespace {

using test::TestSystem;

// Bits 10100101, a mix of set and clear pels, so that neither a cleared byte nor a filled one can
// pass for an untouched one.
constexpr std::uint8_t kBackground = 0xA5;

// A system with its display started, whose screen texts are collected in trace and whose first 200
// page rows hold the background. Tests set the numbers and the range, queue the keys, run a
// command, then look at the page, the texts and the tones.
struct Mandel {
    TestSystem t;
    std::vector<std::uint8_t> io = std::vector<std::uint8_t>(36864);
    std::vector<std::string> trace;

    Mandel() {
        startUpDisplay(t.system(), 0x12);
        system().start.ioBuffer = io;
        // The callback keeps the address of this object, so a Mandel must stay where it was built.
        t.machine().setScreenTextTrace([this](int, int, std::span<const std::uint8_t> text) {
            trace.emplace_back(text.begin(), text.end());
        });
        // Drops the sounds made so far, so that tones() reports only what a command plays.
        t.machine().speaker().takeEvents();
        for (int r = 0; r < 200; ++r) {
            std::uint8_t* row = rowAt(r);
            std::fill(row, row + page().rowBytes(), kBackground);
        }
    }
    System& system() { return t.system(); }
    PageStore& page() { return t.page(); }
    // Selects the band that holds row r and returns the row's first byte. Each call changes the
    // page's primary band, so use the pointer before asking for another row.
    std::uint8_t* rowAt(int r) {
        page().primaryBand = static_cast<std::int16_t>(r / page().rowsPerBand());
        return page().mapPrimary() +
               static_cast<std::size_t>(r % page().rowsPerBand()) * page().rowBytes();
    }
    // The leftmost pel of a byte is its top bit: x = 10 is byte 1 shifted left by 2, which tests
    // bit 20h.
    bool pel(int x, int r) { return ((rowAt(r)[x / 8] << (x % 8)) & 0x80) != 0; }
    // Takes the events away, so a second call tells only the sounds made since the first.
    std::string tones() { return test::toneSequence(t.machine().speaker().takeEvents()); }
    // Looks for the part within one text output at a time; a message split over two outputs would
    // not be found.
    bool shows(const std::string& part) const {
        for (const std::string& line : trace) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    // Keys must be queued before the command is called, as the test gets control back only when
    // the command ends.
    void keys(std::initializer_list<std::uint16_t> codes) {
        for (std::uint16_t k : codes) EXPECT_TRUE(t.machine().keyboard().push(k));
    }
    // The whole set, 64 × 32 pels at byte 2, row 4, Iter 300.
    void wholeSet(int planes) {
        MandelState& m = system().mandel;
        m.pmax = parseNumber("1");
        m.pmin = parseNumber("-2.5");
        m.qmax = parseNumber("1");
        m.qmin = parseNumber("-1");
        m.iter = parseNumber("300");
        m.modulus = parseNumber("1000");
        // The right byte and the bottom row are exclusive: bytes 2 to 9 make 64 pels. The height
        // counts picture rows, each taking one page row per plane, so four planes fill page rows 4
        // to 131.
        m.range = MandelRange{2, 10, 4, static_cast<std::int16_t>(4 + 32 * planes), 32};
        system().display.planesInUse = static_cast<std::uint8_t>(planes);
    }
    // True only when the command leaves by EndCommand, as it does after a picture and after a
    // refusal alike; a plain return gives false, and other unwinds pass through.
    bool go() {
        try {
            mandelGoCommand(system());
        } catch (const EndCommand&) {
            return true;
        }
        return false;
    }
};

// Copies the numbers and the history as they stand, so call it before GO, which moves the history
// on. The width comes from the byte columns: 8 × (10 − 2) = 64 pels.
test::ReferencePicture referenceOf(const MandelState& m) {
    return test::ReferencePicture{m.pmin,
                                  m.pmax,
                                  m.qmax,
                                  m.qmin,
                                  m.iter.integer,
                                  static_cast<std::int16_t>(m.modulus.integer),
                                  8 * (m.range.rightByte - m.range.leftByte),
                                  m.range.height,
                                  m.history[0],
                                  m.history[1]};
}

struct Mapping {
    int shift;
    bool dither;
    int planes;
};

TEST(MandelGo, ThePictureIsTheDefinitionsInEachColourMapping) {
    for (const Mapping& mapping :
         {Mapping{0, false, 1}, Mapping{4, false, 1}, Mapping{2, true, 1}, Mapping{1, false, 4}}) {
        Mandel mandel;
        mandel.wholeSet(mapping.planes);
        System& s = mandel.system();
        s.options.mandelColourShift = static_cast<std::uint8_t>(mapping.shift);
        s.options.mandelDither = mapping.dither;
        test::ReferencePicture ref = referenceOf(s.mandel);
        // Working out the counts also moves ref.h2 and ref.h1 on to the values compared at the
        // end. A pel that escapes on pass 1 has all 300 passes remaining, recorded as 300 − 256 =
        // 44.
        const std::vector<std::uint8_t> counts = ref.counts();
        // Iter 300 records its counts modulo 256: some pels must show it.
        EXPECT_NE(
            std::count_if(counts.begin(), counts.end(), [](int c) { return c > 0 && c < 45; }), 0);
        ASSERT_TRUE(mandel.go());
        // Counted rather than reported pel by pel, since a wrong picture in four planes could give
        // 64 × 32 × 4 = 8192 failures.
        int mismatches = 0;
        for (int row = 0; row < 32; ++row) {
            const std::vector<std::uint8_t> rowCounts(
                counts.begin() + std::ptrdiff_t{row} * 64,
                counts.begin() + std::ptrdiff_t{row + 1} * 64);
            for (int plane = 0; plane < mapping.planes; ++plane) {
                // The planes of one picture row lie on successive page rows: row 3, plane 2 of
                // four is page row 4 + 12 + 2 = 18.
                const int pageRow = 4 + row * mapping.planes + plane;
                for (int x = 0; x < 64; ++x) {
                    const bool want = test::referencePel(rowCounts, x, mapping.shift,
                                                         mapping.dither, mapping.planes, plane);
                    if (mandel.pel(16 + x, pageRow) != want) ++mismatches;
                }
            }
        }
        EXPECT_EQ(mismatches, 0) << "shift " << mapping.shift << " dither " << mapping.dither
                                 << " planes " << mapping.planes;
        // Nothing outside the range changed, and the history went on from where it stood.
        EXPECT_EQ(mandel.rowAt(3)[2], kBackground);
        EXPECT_EQ(mandel.rowAt(4 + 32 * mapping.planes)[2], kBackground);
        EXPECT_EQ(mandel.rowAt(4)[1], kBackground);
        EXPECT_EQ(mandel.rowAt(4)[10], kBackground);
        EXPECT_EQ(s.mandel.history[0], ref.h2);
        EXPECT_EQ(s.mandel.history[1], ref.h1);
    }
}

// A second GO starts from the history the first left; its picture is that of the definition
// carried on.
TEST(MandelGo, TheHistoryCarriesOverToTheNextPicture) {
    Mandel mandel;
    mandel.wholeSet(1);
    MandelState& m = mandel.system().mandel;
    // The left edge, .2 with Q up to .1 either way, lies inside the set, so the first pels of a
    // row depend on the history.
    m.pmin = parseNumber(".2");
    m.pmax = parseNumber(".5");
    m.qmax = parseNumber(".1");
    m.qmin = parseNumber("-.1");
    m.iter = parseNumber("200");
    ASSERT_TRUE(mandel.go());
    const std::array<std::uint16_t, 3> after = m.history;
    // With a history of zeros the second picture would start like the first, and the test would
    // show nothing.
    EXPECT_NE(after, (std::array<std::uint16_t, 3>{}));
    test::ReferencePicture ref = referenceOf(m);
    const std::vector<std::uint8_t> counts = ref.counts();
    ASSERT_TRUE(mandel.go());
    int mismatches = 0;
    for (int row = 0; row < 32; ++row) {
        for (int x = 0; x < 64; ++x) {
            // With shift 0, no dither and one plane, a pel is the lowest bit of its count.
            if (mandel.pel(16 + x, 4 + row) != ((counts[row * 64 + x] & 1) != 0)) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(MandelGo, RefusesWithoutARangeOrWithANumberOfZero) {
    const std::string noRange = "You must specify a range before";
    const std::string noNumbers = "You must specify Pmax, Pmin, Qmax";
    {
        Mandel mandel;
        mandel.wholeSet(1);
        // The numbers stay valid, so only the missing range can cause the refusal.
        mandel.system().mandel.range = MandelRange{};
        mandel.keys({test::bios::kEnter});
        EXPECT_TRUE(mandel.go());
        EXPECT_TRUE(mandel.shows(noRange));
        EXPECT_EQ(mandel.tones(), "blip");
    }
    {
        Mandel mandel;
        mandel.wholeSet(1);
        mandel.system().mandel.qmax = parseNumber("0");  // 0 is not entered
        mandel.keys({test::bios::kEnter});
        EXPECT_TRUE(mandel.go());
        EXPECT_TRUE(mandel.shows(noNumbers));
        EXPECT_FALSE(mandel.shows(noRange));
        EXPECT_EQ(mandel.rowAt(4)[2], kBackground);
    }
}

// Esc during a picture: the poll says stop at the sixth row; five rows stay, the rest is as
// it was.
TEST(MandelGo, EscKeepsTheRowsAlreadyPlaced) {
    Mandel mandel;
    mandel.wholeSet(1);
    int polls = 0;
    // Polled once for each row before it is placed: five calls say go on, the sixth says stop,
    // which leaves five rows.
    mandel.system().codec.poll = [&](System&, std::uint32_t) { return ++polls < 6; };
    test::ReferencePicture ref = referenceOf(mandel.system().mandel);
    const std::vector<std::uint8_t> counts = ref.counts();
    ASSERT_TRUE(mandel.go());
    EXPECT_EQ(polls, 6);
    for (int row = 0; row < 5; ++row) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(mandel.pel(16 + x, 4 + row), (counts[row * 64 + x] & 1) != 0) << row;
        }
    }
    for (int row = 5; row < 32; ++row) EXPECT_EQ(mandel.rowAt(4 + row)[5], kBackground) << row;
}

// RANGE with four planes in use: two screen lines are two picture rows, and GO writes eight
// page rows.
TEST(MandelRange, FourPlanesTwoLinesAreTwoPictureRowsOfFourPageRows) {
    using namespace test::bios;
    Mandel mandel;
    mandel.wholeSet(4);
    System& s = mandel.system();
    s.mandel.range = MandelRange{};
    // The pointer starts at (128, 80): the first corner there, the second a byte right and two
    // lines down.
    mandel.keys({kEnter, kRight, kDown, kEnter});
    mandelRangeCommand(s);
    EXPECT_EQ(s.mandel.range.leftByte, 16);
    EXPECT_EQ(s.mandel.range.rightByte, 17);
    EXPECT_EQ(s.mandel.range.topRow, 320);
    EXPECT_EQ(s.mandel.range.bottomRow, 328);
    EXPECT_EQ(s.mandel.range.height, 2);
    EXPECT_EQ(mandel.tones(), "");
    // These rows lie beyond the 200 that the constructor fills. They reach four rows past the
    // range on either side, to show that GO stays within it.
    for (int r = 316; r < 332; ++r) std::fill_n(mandel.rowAt(r), 32, kBackground);
    test::ReferencePicture ref = referenceOf(s.mandel);
    const std::vector<std::uint8_t> counts = ref.counts();
    // One byte of 8 pels by two rows; the slices below rely on this size.
    ASSERT_EQ(counts.size(), 16u);
    ASSERT_TRUE(mandel.go());
    for (int r = 316; r < 320; ++r) EXPECT_EQ(mandel.rowAt(r)[16], kBackground) << r;
    for (int r = 328; r < 332; ++r) EXPECT_EQ(mandel.rowAt(r)[16], kBackground) << r;
    for (int r = 320; r < 328; ++r) {
        // Page row 325 is picture row 1, as (325 − 320) / 4 = 1, and plane 1, the remainder.
        const int row = (r - 320) / 4;
        const std::vector<std::uint8_t> rowCounts(counts.begin() + std::ptrdiff_t{row} * 8,
                                                  counts.begin() + std::ptrdiff_t{row} * 8 + 8);
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(mandel.pel(128 + x, r),
                      test::referencePel(rowCounts, x, 0, false, 4, (r - 320) % 4))
                << r << ' ' << x;
        }
    }
}

TEST(MandelRange, EscOrARangeWithoutWidthIsRefusedWithThreeBlops) {
    using namespace test::bios;
    Mandel mandel;
    mandel.wholeSet(1);
    System& s = mandel.system();
    const MandelRange before = s.mandel.range;
    // The second corner moves down but not right, so both corners stand on the same byte column.
    mandel.keys({kEnter, kDown, kEnter});  // no width
    mandelRangeCommand(s);
    EXPECT_EQ(mandel.tones(), "blop blop blop");
    mandel.keys({kEsc});
    mandelRangeCommand(s);
    EXPECT_EQ(mandel.tones(), "blop blop blop");
    EXPECT_EQ(s.mandel.range.leftByte, before.leftByte);
    EXPECT_EQ(s.mandel.range.bottomRow, before.bottomRow);
}

// ZOOM over exactly the Mandelbrot range (F7 and F8 bring back RANGE's corners) changes no
// number; over its right half it moves Pmin to the middle.
TEST(MandelZoom, TheWholeRangeLeavesTheNumbersAndHalfOfItMovesPmin) {
    using namespace test::bios;
    Mandel mandel;
    mandel.wholeSet(1);
    System& s = mandel.system();
    mandel.keys({kEnter, kRight, kPgDn, kEnter});
    mandelRangeCommand(s);
    // The range is 8 pels wide and 16 rows high, and the step dP = 3.5 / 8 used below rests on
    // that width.
    ASSERT_EQ(s.mandel.range.rightByte - s.mandel.range.leftByte, 1);
    ASSERT_EQ(s.mandel.range.height, 16);
    const MandelState before = s.mandel;
    constexpr std::uint16_t kF7 = 0x4100, kF8 = 0x4200;
    mandel.keys({kF7, kEnter, kF8, kEnter});
    mandelZoomCommand(s);
    for (const auto& [got, want] :
         {std::pair{s.mandel.pmin, before.pmin}, std::pair{s.mandel.pmax, before.pmax},
          std::pair{s.mandel.qmax, before.qmax}, std::pair{s.mandel.qmin, before.qmin}}) {
        EXPECT_EQ(magnitudeOf(got), magnitudeOf(want));
        EXPECT_EQ(got.sign, want.sign);
    }
    // The first corner four pels right of the range's left edge, the second at F8's place:
    // Pmin moves by 4 × dP = 4 × 3.5 / 8.
    s.pointer.range.lastStart.pointerX =
        static_cast<std::int16_t>(s.pointer.range.lastStart.pointerX + 4);
    // The first ZOOM left the numbers alone, so this one starts again from Pmin −2.5 and Pmax 1.
    mandel.keys({kF7, kEnter, kF8, kEnter});
    mandelZoomCommand(s);
    // 4 × 3.5 / 8 = 1.75, and −2.5 + 1.75 = −0.75. The packed form holds sign and magnitude in one
    // integer, so one comparison covers both.
    EXPECT_EQ(packedFixed(s.mandel.pmin), packedFixed(parseNumber("-0.75")));
    EXPECT_EQ(magnitudeOf(s.mandel.pmax), magnitudeOf(before.pmax));
}

}  // namespace
}  // namespace talven
