#pragma once
// What start-up takes and keeps: the work area and its parts, the texts of the way in and out,
// and the record start-up fills for the exit path.

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "platform/break_signal.h"

namespace talven {

struct System;

inline constexpr std::uint16_t kWorkAreaParagraphs = 3584;  // 56 KB
inline constexpr std::uint32_t kWorkAreaBytes = 57344;
inline constexpr std::uint32_t kLzwAreaBytes = 20480;                            // the first 20 KB
inline constexpr std::uint32_t kIoBufferBytes = kWorkAreaBytes - kLzwAreaBytes;  // 36,864
inline constexpr std::uint16_t kBlockParagraphs = 2048;                          // 32 KB
inline constexpr std::uint16_t kStackParagraphs = 512;                           // 8 KB
// What the loaded program image and its data take of conventional memory.
inline constexpr std::uint32_t kProgramImageBytes = 64 * 1024;

inline constexpr char kMemoryErrorText[] = "\r\nMemory allocation error - Job cancelled\r\n";
inline constexpr char kFarewellText[] = "\r\nThank you for using TALVEN\r\n";
inline constexpr char kThanksText[] = "Thanks!\r\n";

struct StartupState {
    std::uint8_t startVideoMode = 3;
    std::array<std::uint8_t, 128> commandLine{};
    bool mousePresent = false;
    bool breakHandlerInstalled = false;
    platform::BreakSignal::Handler savedBreakVector;
    int progressPhase = 0;
    // Host hook run first by the exit path, while the page and the screen are still intact.
    std::function<void(System&)> beforeExit;
    std::span<std::uint8_t> lzwArea;
    std::span<std::uint8_t> ioBuffer;
    // Where the I/O buffer lies in conventional memory (its offset there is 0), for the
    // drivers that take a buffer's address: the scanner's, the CAPCard's.
    std::uint16_t ioBufferSegment = 0;
};

}  // namespace talven
