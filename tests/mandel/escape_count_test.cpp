// The escape counts of the fast kernels against the count written from the definition in
// Fixed48 operations, and the pictures of one thread and of many against each other.

#include "mandel/escape_count.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mandel/fixed48.h"
#include "mandel/mandel_picture.h"
#include "mandel/number_entry.h"
#include "mandel/run_rule.h"
#include "mandel_reference.h"

namespace talven {
namespace {

std::vector<EscapeKernel> kernels() {
    std::vector<EscapeKernel> k{EscapeKernel::Scalar};
    if (kernelAvailable(EscapeKernel::Avx512)) k.push_back(EscapeKernel::Avx512);
    return k;
}

// Points of every kind for one row's Q: over the set, far outside it (where the squares wrap
// round the integer word and the escape test misses), and with P beyond the lanes' range.
std::vector<std::int64_t> testPoints(std::mt19937_64& random) {
    std::vector<std::int64_t> p;
    p.reserve(203);
    for (int i = 0; i < 160; ++i) {
        p.push_back(static_cast<std::int64_t>(random() % (std::uint64_t{5} << 32)) -
                    (std::int64_t{3} << 32));
    }
    for (int i = 0; i < 40; ++i) {
        const auto magnitude = static_cast<std::int64_t>(random() & 0xFFFF'FFFF'FFFF);
        p.push_back((random() & 1) != 0 ? -magnitude : magnitude);
    }
    p.push_back(0);
    p.push_back(std::int64_t{16384} << 32);  // the first P the lanes do not take
    p.push_back(-(std::int64_t{16384} << 32) + 1);
    return p;
}

TEST(EscapeCount, KernelsGiveTheCountsOfTheDefinition) {
    std::mt19937_64 random(0x65736361);
    // Limits: the usual, a modulus beyond what the lanes keep, a negative one, 65536 passes.
    const std::vector<EscapeLimits> limits = {
        {300, 1000}, {100, 4}, {200, 30000}, {150, -5}, {60, 10000}};
    for (const EscapeLimits& l : limits) {
        for (int row = 0; row < 3; ++row) {
            const std::vector<std::int64_t> p = testPoints(random);
            const std::int64_t q =
                row == 2 ? (std::int64_t{20000} << 32)
                         : static_cast<std::int64_t>(random() % (std::uint64_t{3} << 32)) -
                               (std::int64_t{3} << 31);
            std::vector<std::uint16_t> pels(p.size());
            for (std::size_t i = 0; i < pels.size(); ++i) pels[i] = static_cast<std::uint16_t>(i);
            std::vector<std::uint16_t> want(p.size());
            for (std::size_t i = 0; i < p.size(); ++i) {
                want[i] =
                    test::referenceCount(unpackedFixed(p[i]), unpackedFixed(q), l.iter, l.modulus);
            }
            for (EscapeKernel k : kernels()) {
                std::vector<std::uint16_t> got(p.size(), 0xDEAD);
                escapeCounts(k, p, q, pels, got, l);
                EXPECT_EQ(got, want) << "kernel " << int(k) << " iter " << l.iter << " modulus "
                                     << l.modulus << " row " << row;
            }
        }
    }
}

TEST(EscapeCount, IterWithIntegerPartZeroRunsFor65536Passes) {
    EXPECT_TRUE(isEntered(parseNumber("0.5")));
    const EscapeLimits l{parseNumber("0.5").integer, 4};
    EXPECT_EQ(l.passes(), 65536u);
    const std::vector<std::int64_t> p = {0, std::int64_t{3} << 32, std::int64_t{1} << 32};
    const std::vector<std::uint16_t> pels = {0, 1, 2};
    for (EscapeKernel k : kernels()) {
        std::vector<std::uint16_t> counts(3, 0xDEAD);
        escapeCounts(k, p, 0, pels, counts, l);
        EXPECT_EQ(counts[0], 0);  // 0 never escapes
        EXPECT_EQ(counts[1], 0);  // z = 3 on pass 1: what remains is 0
        // c = 1: z = 1, 2, 5: escapes on pass 3, with 65536 − 2 remaining.
        EXPECT_EQ(counts[2], 65534);
    }
}

// A picture whose left edge lies inside the set, so that a row's first pels depend on the
// history the row before left: one thread and many, each kernel, the same counts and history.
TEST(MandelPicture, EveryThreadCountAndKernelGivesTheSamePicture) {
    test::ReferencePicture ref{parseNumber("-0.3"),
                               parseNumber(".2"),
                               parseNumber(".3"),
                               parseNumber("-.3"),
                               120,
                               1000,
                               64,
                               24,
                               0,
                               0};
    const std::vector<std::uint8_t> want = ref.counts();
    for (EscapeKernel k : kernels()) {
        for (unsigned threads : {1u, 2u, 5u}) {
            MandelState m;
            m.pmin = ref.pmin;
            m.pmax = ref.pmax;
            m.qmax = ref.qmax;
            m.qmin = ref.qmin;
            PictureSpec spec;
            spec.pmin = m.pmin;
            spec.qmax = m.qmax;
            spec.widthPels = 64;
            spec.rows = 24;
            spec.steps = pictureSteps(m, 64, 24);
            spec.limits = {120, 1000};
            spec.threads = threads;
            spec.kernel = k;
            RunHistory history{};
            std::vector<std::uint8_t> got;
            EXPECT_EQ(drawPicture(spec, history,
                                  [&](const PictureRow& row) {
                                      got.insert(got.end(), row.counts.begin(), row.counts.end());
                                      return true;
                                  }),
                      24);
            EXPECT_EQ(got, want) << "kernel " << int(k) << " threads " << threads;
            EXPECT_EQ(history.h2, ref.h2);
            EXPECT_EQ(history.h1, ref.h1);
        }
    }
}

// A sink that stops the picture ends it after that row, with every worker gone.
TEST(MandelPicture, ASinkStopsThePictureAfterItsRow) {
    MandelState m;
    m.pmin = parseNumber("-2");
    m.pmax = parseNumber("1");
    m.qmax = parseNumber("1");
    m.qmin = parseNumber("-1");
    PictureSpec spec;
    spec.pmin = m.pmin;
    spec.qmax = m.qmax;
    spec.widthPels = 256;
    spec.rows = 200;
    spec.steps = pictureSteps(m, 256, 200);
    spec.limits = {2000, 4};
    spec.threads = 4;
    spec.kernel = bestEscapeKernel();
    RunHistory history{};
    int delivered = 0;
    EXPECT_EQ(drawPicture(spec, history, [&](const PictureRow&) { return ++delivered < 3; }), 3);
    EXPECT_EQ(delivered, 3);
    // An unwind from the sink (Ctrl-Break inside placeBytes) leaves through drawPicture too, the
    // workers stopped and joined on the way.
    struct Unwind {};
    delivered = 0;
    EXPECT_THROW(drawPicture(spec, history,
                             [&](const PictureRow&) {
                                 if (++delivered == 2) throw Unwind{};
                                 return true;
                             }),
                 Unwind);
    EXPECT_EQ(delivered, 2);
}

}  // namespace
}  // namespace talven
