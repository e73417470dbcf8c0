#include "files/dir_line.h"

#include <algorithm>
#include <cstdint>

namespace talven {

namespace {

constexpr std::size_t kNameColumns = 13;
constexpr std::size_t kDateColumn = 13;
constexpr std::size_t kSizeColumn = 22;
constexpr std::size_t kSizeDigits = 8;
constexpr std::string_view kDirectoryField = "  <Dir>   ";
constexpr std::uint32_t kLargestShownSize = 99'999'999;
constexpr std::uint32_t kDosEpochYear = 1980;

// `digits` decimal digits of `value` at `at`, most significant first.
void putDigits(std::array<char, kDirLineBytes>& text, std::size_t at, std::size_t digits,
               std::uint32_t value) {
    for (std::size_t i = digits; i > 0; --i) {
        text[at + i - 1] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

}  // namespace

std::string_view DirLine::name() const {
    const std::string_view line(text.data(), kNameColumns);
    return line.substr(0, std::min(line.find(' '), line.size()));
}

std::string_view DirLine::shown() const {
    const std::string_view line(text.data(), text.size());
    return line.substr(0, std::min(line.find('\0'), line.size()));
}

DirLine formatDirLine(const platform::FindRecord& entry) {
    DirLine line;
    auto& t = line.text;
    std::fill(t.begin(), t.end(), ' ');
    const bool directory = (entry.attribute & platform::attr::kDirectory) != 0;

    // An 8.3 name has at most twelve characters, and one without extension at most eight, so
    // the name and its added "." always fit the thirteen columns; anything longer is cut.
    const std::string_view raw(entry.name.data(), entry.name.size());
    const std::string_view name = raw.substr(0, std::min(raw.find('\0'), raw.size()));
    const std::size_t shown = std::min(name.size(), kNameColumns);
    std::copy_n(name.begin(), shown, t.begin());
    if (!directory && name.find('.') == std::string_view::npos && shown < kNameColumns) {
        t[shown] = '.';
    }

    const std::uint32_t day = entry.date & 0x1F;
    const std::uint32_t month = (entry.date >> 5) & 0x0F;
    const std::uint32_t year = (kDosEpochYear + (entry.date >> 9)) % 100;
    putDigits(t, kDateColumn, 2, month);
    t[kDateColumn + 2] = '/';
    putDigits(t, kDateColumn + 3, 2, day);
    t[kDateColumn + 5] = '/';
    putDigits(t, kDateColumn + 6, 2, year);

    if (directory) {
        std::copy(kDirectoryField.begin(), kDirectoryField.end(), t.begin() + kSizeColumn);
        return line;
    }
    if (entry.size <= kLargestShownSize) {
        putDigits(t, kSizeColumn, kSizeDigits, entry.size);
    } else {
        // Eight digits end at 99,999,999 bytes; larger files show their size in kilobytes
        // (at most 4,194,304 K), rounded up, with a "K" in the last digit's place.
        putDigits(t, kSizeColumn, kSizeDigits - 1,
                  static_cast<std::uint32_t>((std::uint64_t{entry.size} + 1023) / 1024));
        t[kSizeColumn + kSizeDigits - 1] = 'K';
    }
    for (std::size_t i = kSizeColumn; i < kSizeColumn + kSizeDigits - 1 && t[i] == '0'; ++i) {
        t[i] = ' ';
    }
    t[kDirLineBytes - 1] = '\0';
    return line;
}

}  // namespace talven
