#pragma once
// The pel kernels of the view reductions, one for each instruction set a processor may have;
// refreshWindow takes the best one this processor has. Every kernel gives the same bytes.

#include <cstddef>
#include <cstdint>
#include <span>

namespace talven {

enum class PelKernel : std::uint8_t { Portable, Ssse3, Avx2 };
bool pelKernelAvailable(PelKernel kernel);
PelKernel bestPelKernel();
// Reduces `lines` lines of `count` output bytes by a half (`shift` 1: output byte i takes pels
// 0, 2, 4, 6 of input bytes 2i and 2i + 1) or a quarter (`shift` 2: pels 0 and 4 of input
// bytes 4i to 4i + 3); `shift` 0 copies. Line k reads count << shift bytes from byte
// k × `inStride` of `in` and writes from byte k × `outStride` of `out`; lines that do not lie
// wholly in both spans are left out. A kernel the processor lacks works as the portable one.
void reduceLines(PelKernel kernel, int shift, std::span<const std::uint8_t> in,
                 std::size_t inStride, std::span<std::uint8_t> out, std::size_t outStride,
                 std::size_t count, std::size_t lines);

}  // namespace talven
