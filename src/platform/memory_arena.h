#pragma once
// The DOS memory arena: conventional memory counted in paragraphs of 16 bytes, handed out in
// blocks as functions 48h, 49h and 4Ah do. As on DOS every block is preceded by a one-paragraph
// memory control block, blocks are taken first-fit from the low end of a free block, and
// neighbouring free blocks join. The control blocks are kept beside the memory rather than in
// it (nothing here reads them from the arena), but their paragraph is spent all the same, so
// sizes and failures come out as DOS gives them.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/dos.h"

namespace talven::platform {

class MemoryArena {
public:
    // The first control block sits at `firstSegment`; the arena spans `paragraphs` from there.
    // At start one allocated block takes all of it.
    MemoryArena(std::uint16_t firstSegment, std::uint32_t paragraphs);

    // The segment of the first block (just behind the first control block).
    std::uint16_t firstBlock() const { return static_cast<std::uint16_t>(firstSegment_ + 1); }

    // On failure `value` is the largest free block.
    DosResult<std::uint16_t> allocate(std::uint16_t paragraphs);
    DosError release(std::uint16_t segment);
    // Shrinks in place, or grows into a free block right behind. On failure `value` is the
    // most this block could be given.
    DosResult<std::uint16_t> resize(std::uint16_t segment, std::uint16_t paragraphs);
    // Host address of segment:0 when [segment:0, +bytes) lies inside one allocated block.
    std::uint8_t* memory(std::uint16_t segment, std::uint32_t bytes);

    std::uint16_t largestFree() const;

private:
    struct Block {
        std::uint32_t segment = 0;  // first paragraph of the block; its control block is one below
        std::uint32_t paragraphs = 0;  // without the control block
        bool allocated = false;
    };

    // The allocated block that starts at `segment`, or blocks_.size().
    std::size_t findAllocated(std::uint16_t segment) const;
    // Joins block `index` with a free block right behind it, when both are free.
    void joinWithNext(std::size_t index);

    std::uint16_t firstSegment_ = 0;
    std::vector<Block> blocks_;  // in address order, covering the arena without gaps
    // Zeroed by the host as it is first touched (calloc), so that the part of the arena a run
    // never uses costs neither time nor memory: a conversion touches a few dozen KB of it.
    struct FreeBytes {
        void operator()(std::uint8_t* bytes) const { std::free(bytes); }
    };
    std::unique_ptr<std::uint8_t, FreeBytes> bytes_;
};

}  // namespace talven::platform
