/*
 * Picks one page of a multi-page file and leaves it to the PCX reader. The header already read
 * holds the start of the offset table; the chosen page's offset is looked up there or in the file
 * and checked against the file size. The PCX header found at that offset then replaces the table
 * in headerBuffer before pcxReadHeader runs.
 */
#include "codecs/dcx.h"

#include <array>
#include <optional>
#include <string>

#include "codecs/contract/io_buffer.h"
#include "codecs/pcx.h"
#include "core/file_access.h"
#include "core/system.h"

namespace talven {

namespace {

constexpr std::uint32_t kMostPages = 1023;
constexpr std::size_t kMostPageDigits = 3;

// The page number in the answer: its leading digits, at most three; 0 when there are none.
std::uint32_t pageNumber(const std::string& answer) {
    std::uint32_t page = 0;
    // "12345" gives 123, "7a" gives 7 and "a7" gives 0, which the caller refuses.
    for (std::size_t i = 0; i < answer.size() && i < kMostPageDigits; ++i) {
        if (answer[i] < '0' || answer[i] > '9') break;
        page = page * 10 + static_cast<std::uint32_t>(answer[i] - '0');
    }
    return page;
}

// The offset of `page` (from 1): the table is walked from the first entry, so a page past the
// zero entry that ends it has none.
std::optional<std::uint32_t> pageOffset(System& system, std::uint32_t page) {
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kDcxHeaderBytes));
    for (std::uint32_t p = 1; p <= page; ++p) {
        // The magic number fills the first four bytes, so page 1 is at 4. Page 63, at 252, is the
        // last in the header; page 64, at 256, is read from the file.
        const std::size_t at = 4 * std::size_t{p};
        std::uint32_t offset = 0;
        if (at + 4 <= kDcxHeaderBytes) {
            offset = header.le32(at);
        } else {
            std::array<std::uint8_t, 4> entry{};
            std::uint16_t count = 0;
            if (!seek(system, static_cast<std::int32_t>(at)) || !readBlock(system, entry, count)) {
                return std::nullopt;
            }
            offset = HeaderView(entry).le32(0);
        }
        if (offset == 0) return std::nullopt;
        if (p == page) return offset;
    }
    return std::nullopt;
}

}  // namespace

bool looksLikeDcx(std::span<const std::uint8_t> head) {
    return head.size() >= 4 && HeaderView(head).le32(0) == kDcxMagic;
}

bool dcxReadHeader(System& system) {
    CodecState& codec = system.codec;
    const HeaderView header(
        std::span<const std::uint8_t>(headerBytes(system)).first(kDcxHeaderBytes));
    std::uint32_t page = 1;
    if (header.le32(8) != 0 && codec.askPage) {
        const std::optional<std::string> answer = codec.askPage(system);
        if (!answer) return false;
        page = pageNumber(*answer);
        if (page == 0 || page > kMostPages) return false;
    }
    // Looked up before the PCX header overwrites the table in headerBuffer.
    const std::optional<std::uint32_t> offset = pageOffset(system, page);
    const std::optional<std::uint32_t> size = seek(system, 0, platform::SeekOrigin::End);
    // The size is tested first so that the subtraction cannot wrap; adding the header length to a
    // large offset could.
    if (!offset || !size || *size < kPcxHeaderBytes || *offset > *size - kPcxHeaderBytes) {
        return false;
    }
    std::uint16_t count = 0;
    if (!seek(system, static_cast<std::int32_t>(*offset)) ||
        !readBlock(system, headerBytes(system).first(kPcxHeaderBytes), count)) {
        return false;
    }
    return pcxReadHeader(system);
}

}  // namespace talven
