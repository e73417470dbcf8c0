#pragma once
// One line of the directory list: 32 printable bytes laid out as the list shows them.
//
//   columns  0-12  the name, left-aligned; a file without extension gets a trailing "."
//   columns 13-20  the date as MM/DD/YY
//   column  21     a blank
//   columns 22-31  a file's size in eight digits (leading zeros blank), a blank and a zero
//                  byte; or "  <Dir>   " for a directory
//
// A line is a directory line exactly when column 24 holds "<".

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/dos.h"

namespace talven {

inline constexpr std::size_t kDirLineBytes = 32;

struct DirLine {
    std::array<char, kDirLineBytes> text{};

    bool isDirectory() const { return text[24] == '<'; }
    // The name as the list shows it: the line up to its first blank.
    std::string_view name() const;
    // What is drawn: the whole line, up to the zero byte that ends a file's line.
    std::string_view shown() const;
};
static_assert(sizeof(DirLine) == kDirLineBytes);

DirLine formatDirLine(const platform::FindRecord& entry);

}  // namespace talven
