#pragma once
// What the readers of the run-length and record formats share. Each of them decodes its whole
// file in one readBody call: it takes the file through the byte reader's window (FileInput) and
// gathers whole rows at the I/O buffer's start (RowSink), which go to placeBytes whenever the
// next row would not fit below the byte reader's window, and at the end.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "core/file_access.h"

namespace talven {

struct System;

// The current file from its position on, through the byte reader's window of the I/O buffer.
class FileInput {
public:
    explicit FileInput(System& system) : system_(system) {}

    // The next byte, or nothing at the end of the file.
    std::optional<std::uint8_t> next() { return readByte(system_, window_); }
    // A little-endian word, or nothing when the file ends inside it.
    std::optional<std::uint16_t> le16();
    // The unread bytes of the window, refilled from the file when they are used up; empty at
    // the end of the file. Take what was used with take().
    std::span<const std::uint8_t> chunk();
    void take(std::size_t count);
    // Passes over `count` bytes; false when the file ends first.
    bool skip(std::uint32_t count);

private:
    System& system_;
    ByteWindow window_;
};

// Rows of `rowBytes` bytes gathered at the I/O buffer's start for placeBytes.
class RowSink {
public:
    RowSink(System& system, std::size_t rowBytes);
    // Whether the sink can take rows at all: rows that fit in the gathering area, a work area.
    bool usable() const { return usable_; }
    // Room for the next row, all zero bytes (or `fill` bytes); empty when the sink is unusable.
    std::span<std::uint8_t> row(std::uint8_t fill = 0);
    // The row given by row() is complete. False when placement has ended the read: the window
    // is full, or the user pressed Esc.
    bool commit();
    // Places the rows gathered so far; false when placement has ended the read.
    bool flush();
    // Rows committed so far.
    std::uint32_t rows() const { return rows_; }

private:
    System& system_;
    std::span<std::uint8_t> area_;
    std::size_t rowBytes_ = 0;
    std::size_t used_ = 0;
    std::uint32_t rows_ = 0;
    bool usable_ = false;
    bool ended_ = false;
};

}  // namespace talven
