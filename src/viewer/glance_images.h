#pragma once
// The GLANCE viewer images that the self-displaying COM and SYS files start with. Each is the
// assembled DOS program (glance_com.asm, glance_sys.asm in this folder) padded with zero bytes
// to the fixed image size; the picture's geometry words follow the image in the file, and the
// viewer finds them at that offset of its own file.

#include <cstddef>
#include <cstdint>
#include <span>

namespace talven::viewer {

// The image sizes of the two programs; the build fails when a program outgrows its image.
inline constexpr std::size_t kComImageBytes = 5744;
inline constexpr std::size_t kSysImageBytes = 7312;

// The DOS program, loaded at offset 100h and entered by the jump at its first byte.
std::span<const std::uint8_t, kComImageBytes> glanceComImage();
// The device driver, starting with its driver header.
std::span<const std::uint8_t, kSysImageBytes> glanceSysImage();

// The bytes of each program before the padding.
std::size_t glanceComProgramBytes();
std::size_t glanceSysProgramBytes();

}  // namespace talven::viewer
