/*
 * Takes conventional memory from DOS in steps that each report failure to the caller. The
 * program's block has to shrink first, because the later allocations draw on what that frees.
 */
#include "core/work_area.h"

#include <span>

namespace talven {

bool keepProgramImage(platform::Dos& dos) {
    // The image follows its 256-byte program prefix.
    const auto imageParagraphs = static_cast<std::uint16_t>((256 + kProgramImageBytes) / 16);
    return dos
        .resize(dos.programSegment(),
                static_cast<std::uint16_t>(imageParagraphs + kStackParagraphs))
        .ok();
}

bool takeWorkArea(platform::Dos& dos, StartupState& start) {
    const auto work = dos.allocate(kWorkAreaParagraphs);
    if (!work.ok()) return false;
    std::uint8_t* area = dos.memory(work.value, kWorkAreaBytes);
    // Reached only after a successful allocation, so a refusal leaves the spans untouched.
    start.lzwArea = std::span<std::uint8_t>(area, kLzwAreaBytes);
    start.ioBuffer = std::span<std::uint8_t>(area + kLzwAreaBytes, kIoBufferBytes);
    // 20480 / 16 = 1280 paragraphs exactly, which is why the buffer starts at offset 0 of its
    // segment.
    start.ioBufferSegment = static_cast<std::uint16_t>(work.value + kLzwAreaBytes / 16);
    return true;
}

int takePageBlocks(platform::Dos& dos, PageStore& page, int most) {
    for (int taken = 0; taken < most && page.blockCount() < kMaxBlocks; ++taken) {
        const auto block = dos.allocate(kBlockParagraphs);
        if (!block.ok()) break;
        page.addBlock(block.value, dos.memory(block.value, kBandBytes));
    }
    // Counts blocks added by earlier calls too, not just those taken here.
    return page.blockCount();
}

}  // namespace talven
