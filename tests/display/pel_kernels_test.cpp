// The pel kernels of the view reductions, each one this processor has, against a model built
// pel by pel: output pel q is input pel 2q (half) or 4q (quarter), pel 0 the top bit of byte 0.

#include "display/pel_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace talven {
namespace {

constexpr PelKernel kKernels[] = {PelKernel::Portable, PelKernel::Ssse3, PelKernel::Avx2};

const char* kernelName(PelKernel kernel) {
    switch (kernel) {
        case PelKernel::Portable:
            return "portable";
        case PelKernel::Ssse3:
            return "SSSE3";
        case PelKernel::Avx2:
            return "AVX2";
    }
    return "?";
}

bool pelAt(const std::vector<std::uint8_t>& bytes, std::size_t pel) {
    return ((bytes[pel / 8] >> (7 - pel % 8)) & 1) != 0;
}

std::vector<std::uint8_t> modelReduction(const std::vector<std::uint8_t>& in, std::size_t count,
                                         std::size_t ratio) {
    std::vector<std::uint8_t> out(count, 0);
    for (std::size_t q = 0; q < 8 * count; ++q) {
        if (pelAt(in, q * ratio)) out[q / 8] |= static_cast<std::uint8_t>(0x80 >> (q % 8));
    }
    return out;
}

// Runs `kernel` over the line `in` and over two copies of it below, the three lines `ratio` ×
// count + 7 bytes apart with other bytes between them, into lines count + 5 bytes apart with
// guard bytes between and behind them. The input ends with the last line, so that a read past
// it is an out-of-bounds access under the sanitizers. Gives the first output line and checks
// that the others are equal to it and that no guard byte changed.
std::vector<std::uint8_t> reduce(PelKernel kernel, const std::vector<std::uint8_t>& in,
                                 std::size_t count, std::size_t ratio) {
    constexpr std::size_t kLines = 3;
    constexpr std::uint8_t kGuardByte = 0xC3;
    const std::size_t inStride = ratio * count + 7;
    const std::size_t outStride = count + 5;
    std::vector<std::uint8_t> source((kLines - 1) * inStride + ratio * count, 0x96);
    for (std::size_t l = 0; l < kLines; ++l) {
        std::copy(in.begin(), in.end(), source.begin() + static_cast<std::ptrdiff_t>(l * inStride));
    }
    std::vector<std::uint8_t> out(kLines * outStride + 40, kGuardByte);
    reduceLines(kernel, ratio == 2 ? 1 : 2, source, inStride, out, outStride, count, kLines);
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (i % outStride < count && i / outStride < kLines) {
            EXPECT_EQ(out[i], out[i % outStride])
                << "line " << i / outStride << ", byte " << i % outStride;
        } else {
            EXPECT_EQ(out[i], kGuardByte) << "written outside the lines at " << i;
        }
    }
    out.resize(count);
    return out;
}

TEST(PelKernels, EveryKernelKeepsTheFirstPelOfEachGroupOnRandomLines) {
    ASSERT_TRUE(pelKernelAvailable(PelKernel::Portable));
    EXPECT_TRUE(pelKernelAvailable(bestPelKernel()));
    std::mt19937 random(20240611);
    // Around the block sizes of the vector kernels (16, 32) and the line widths of the modes.
    const std::size_t counts[] = {0,  1,  2,  3,  5,  15, 16, 17, 31,  32,
                                  33, 47, 63, 64, 65, 80, 90, 91, 100, 160};
    for (const PelKernel kernel : kKernels) {
        if (!pelKernelAvailable(kernel)) continue;
        for (const std::size_t ratio : {std::size_t{2}, std::size_t{4}}) {
            for (const std::size_t count : counts) {
                SCOPED_TRACE(std::string(kernelName(kernel)) + ", 1/" + std::to_string(ratio) +
                             ", " + std::to_string(count) + " bytes");
                std::vector<std::uint8_t> in(ratio * count);
                for (auto& byte : in) byte = static_cast<std::uint8_t>(random());
                EXPECT_EQ(reduce(kernel, in, count, ratio), modelReduction(in, count, ratio));
            }
        }
    }
}

TEST(PelKernels, EachSinglePelLandsInItsPlaceOrNowhere) {
    // One set pel walked over two whole vector blocks and a laid-over end (70 output bytes):
    // a kept pel shows at exactly one place, a dropped one nowhere.
    constexpr std::size_t kCount = 70;
    for (const PelKernel kernel : kKernels) {
        if (!pelKernelAvailable(kernel)) continue;
        for (const std::size_t ratio : {std::size_t{2}, std::size_t{4}}) {
            SCOPED_TRACE(std::string(kernelName(kernel)) + ", 1/" + std::to_string(ratio));
            int mismatches = 0;
            for (std::size_t pel = 0; pel < 8 * ratio * kCount; ++pel) {
                std::vector<std::uint8_t> in(ratio * kCount, 0);
                in[pel / 8] = static_cast<std::uint8_t>(0x80 >> (pel % 8));
                if (reduce(kernel, in, kCount, ratio) != modelReduction(in, kCount, ratio)) {
                    ++mismatches;
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
    }
}

TEST(PelKernels, LinesThatDoNotLieWhollyInTheSpansAreLeftOut) {
    // Three lines asked for, of 40 output bytes from 80 input bytes, 100 bytes apart.
    for (const PelKernel kernel : kKernels) {
        if (!pelKernelAvailable(kernel)) continue;
        SCOPED_TRACE(kernelName(kernel));
        const std::vector<std::uint8_t> in(279, 0xFF);  // one byte short of the third line
        std::vector<std::uint8_t> out(3 * 40, 0x00);
        reduceLines(kernel, 1, in, 100, out, 40, 40, 3);
        EXPECT_EQ(std::count(out.begin(), out.end(), 0xFF), 80);
        EXPECT_EQ(std::count(out.begin() + 80, out.end(), 0x00), 40);

        std::vector<std::uint8_t> shortOut(2 * 40 + 39, 0x00);  // room for two lines only
        reduceLines(kernel, 1, std::vector<std::uint8_t>(300, 0xFF), 100, shortOut, 40, 40, 3);
        EXPECT_EQ(std::count(shortOut.begin(), shortOut.end(), 0xFF), 80);
    }
}

}  // namespace
}  // namespace talven
