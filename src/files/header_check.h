#pragma once
// CHECK: names the format the first 132 bytes of a file suggest, so that the user knows which
// choice of the format list to read it with. Nothing is loaded or changed.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace talven {

struct System;

inline constexpr std::size_t kCheckedHeaderBytes = 132;

inline constexpr char kCheckOpenError[] = " Error opening file";
inline constexpr char kCheckReadError[] = " Error reading header or file too small";
inline constexpr char kCheckMacZeroes[] = " Probably a Mac file, but binary header is zeroes";
inline constexpr char kCheckMacName[] = " Mac header found, name is: ";
inline constexpr char kCheckMacNoHeader[] = " This is a MAC file, but the binary header is missing";
inline constexpr char kCheckMsp[] = " Looks like a Microsoft Paint file";
inline constexpr char kCheckGem[] = " This might be a GEM paint file";
inline constexpr char kCheckRle[] = " This must be an RLE file";
inline constexpr char kCheckPcx[] = " Looks like a ZSOFT PC Paintbrush file";
inline constexpr char kCheckSqz[] = "\x07 This is an TALVEN file";
inline constexpr char kCheckBload[] = " This is a CGA basic BLOAD/BSAVE file";
inline constexpr char kCheckWips[] = " This just might be Datacopy WIPS file";
inline constexpr char kCheckPcPaint150[] = " This could be a PC PAINT 1.50 PIC file";
inline constexpr char kCheckPcPaint200[] = " This could be a PC PAINT 2.00 PIC file";
inline constexpr char kCheckIsf[] = " Could this be an IBM ISF file? I doubt it.";
inline constexpr char kCheckLotus[] = " This is Lotus .PIC file.";
inline constexpr char kCheckUnknown[] = " Unrecognizable file header";

// The result line for a file's first 132 bytes (code page 437 bytes).
std::string recogniseHeader(std::span<const std::uint8_t, kCheckedHeaderBytes> header);

// The command: `browse` is the directory list on "*.*" in read mode (true with the chosen path
// in fileSpec, false for Esc). Shows the result, closes the file and ends the command.
[[noreturn]] void checkCommand(System& system, const std::function<bool(System&)>& browse);

}  // namespace talven
