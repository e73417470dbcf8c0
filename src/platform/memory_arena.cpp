/*
 * Hands out paragraphs of one zeroed host allocation by keeping a list of blocks in address order.
 * Each block after the first starts one control paragraph behind the end of the block before it,
 * so a split costs a paragraph and a join gains one back. Release and resize join free neighbours,
 * so two free blocks do not stay side by side; resize relies on this when it looks only at the
 * next block.
 */
#include "platform/memory_arena.h"

#include <algorithm>
#include <new>
#include <stdexcept>

namespace talven::platform {

namespace {
constexpr std::uint32_t kParagraphBytes = 16;
}

MemoryArena::MemoryArena(std::uint16_t firstSegment, std::uint32_t paragraphs)
    : firstSegment_(firstSegment) {
    if (paragraphs < 1 || firstSegment + std::uint64_t{paragraphs} > 0x10000) {
        throw std::invalid_argument("memory arena: no room for a block in the first megabyte");
    }
    bytes_.reset(static_cast<std::uint8_t*>(std::calloc(paragraphs, kParagraphBytes)));
    if (!bytes_) throw std::bad_alloc();
    // With firstSegment 1000h and 9000h paragraphs this is segment 1001h with 8FFFh paragraphs. It
    // starts out allocated, so allocate() fails until it is shrunk or released.
    blocks_.push_back({std::uint32_t{firstSegment} + 1, paragraphs - 1, true});
}

DosResult<std::uint16_t> MemoryArena::allocate(std::uint16_t paragraphs) {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        Block& block = blocks_[i];
        if (block.allocated || block.paragraphs < paragraphs) continue;
        const std::uint32_t segment = block.segment;
        // Taking 40 paragraphs from a free block of 100 leaves 59, as one goes to the new control
        // block; taking 99 leaves a free block of 0.
        if (block.paragraphs > paragraphs) {
            // The rest stays free behind a control block of its own.
            const Block rest{segment + paragraphs + 1, block.paragraphs - paragraphs - 1, false};
            block.paragraphs = paragraphs;
            blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(i) + 1, rest);
        }
        // Indexed again because the insert may have moved the vector's storage and left `block`
        // dangling.
        blocks_[i].allocated = true;
        return {static_cast<std::uint16_t>(segment), DosError::None};
    }
    return {largestFree(), DosError::InsufficientMemory};
}

DosError MemoryArena::release(std::uint16_t segment) {
    std::size_t index = findAllocated(segment);
    if (index == blocks_.size()) return DosError::InvalidBlock;
    blocks_[index].allocated = false;
    // The block behind is joined first, while `index` still names this block; the second join then
    // takes the result into the block before.
    joinWithNext(index);
    if (index > 0 && !blocks_[index - 1].allocated) joinWithNext(index - 1);
    return DosError::None;
}

DosResult<std::uint16_t> MemoryArena::resize(std::uint16_t segment, std::uint16_t paragraphs) {
    const std::size_t index = findAllocated(segment);
    if (index == blocks_.size()) return {0, DosError::InvalidBlock};
    Block& block = blocks_[index];

    std::uint32_t reachable = block.paragraphs;
    const bool freeBehind = index + 1 < blocks_.size() && !blocks_[index + 1].allocated;
    // The control paragraph between the two is gained as well: 10 paragraphs with 20 free behind
    // can reach 31. Growing to 25 then leaves 31 - 25 - 1 = 5 free.
    if (freeBehind) reachable += blocks_[index + 1].paragraphs + 1;
    if (paragraphs > reachable) {
        return {static_cast<std::uint16_t>(std::min<std::uint32_t>(reachable, 0xFFFF)),
                DosError::InsufficientMemory};
    }

    // Give the free block behind back to this one, then cut off what is not wanted.
    if (freeBehind) {
        block.paragraphs = reachable;
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
    }
    Block& grown = blocks_[index];
    if (grown.paragraphs > paragraphs) {
        const Block rest{grown.segment + paragraphs + 1, grown.paragraphs - paragraphs - 1, false};
        grown.paragraphs = paragraphs;
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(index) + 1, rest);
        joinWithNext(index + 1);
    }
    return {paragraphs, DosError::None};
}

std::uint8_t* MemoryArena::memory(std::uint16_t segment, std::uint32_t bytes) {
    for (const Block& block : blocks_) {
        if (!block.allocated) continue;
        const std::uint64_t start = std::uint64_t{block.segment} * kParagraphBytes;
        const std::uint64_t end = start + std::uint64_t{block.paragraphs} * kParagraphBytes;
        const std::uint64_t first = std::uint64_t{segment} * kParagraphBytes;
        if (first >= start && first + bytes <= end) {
            // bytes_ begins at the first control block, so firstBlock() lies 16 bytes into it.
            return bytes_.get() + (first - std::uint64_t{firstSegment_} * kParagraphBytes);
        }
    }
    return nullptr;
}

std::uint16_t MemoryArena::largestFree() const {
    std::uint32_t largest = 0;
    for (const Block& block : blocks_) {
        if (!block.allocated) largest = std::max(largest, block.paragraphs);
    }
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(largest, 0xFFFF));
}

std::size_t MemoryArena::findAllocated(std::uint16_t segment) const {
    for (std::size_t i = 0; i < blocks_.size(); ++i) {
        if (blocks_[i].segment == segment) return blocks_[i].allocated ? i : blocks_.size();
    }
    return blocks_.size();
}

void MemoryArena::joinWithNext(std::size_t index) {
    if (index + 1 >= blocks_.size()) return;
    Block& block = blocks_[index];
    const Block& next = blocks_[index + 1];
    if (block.allocated || next.allocated) return;
    // The second block's control paragraph becomes part of the joined block, hence the 1.
    block.paragraphs += next.paragraphs + 1;
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(index) + 1);
}

}  // namespace talven::platform
