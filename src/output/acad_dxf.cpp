/*
 * Writes dark runs as DXF text, one LINE entity each, between the opening of a section and its
 * end. The header call sets the geometry and comes before the body. The body passes lineEntity to
 * the run tracer, which builds each entity from fixed text pieces and number fields, and adds the
 * trailer only if the runs were written.
 */
#include "output/acad_dxf.h"

#include <cstdint>
#include <span>
#include <string_view>

#include "core/file_access.h"
#include "core/system.h"
#include "output/run_tracer.h"

namespace talven {

namespace {

constexpr std::string_view kHeader = "0\r\nSECTION\r\n2\r\nENTITIES\r\n";
constexpr std::string_view kTrailer = "0\r\nENDSEC\r\n0\r\nEOF\r\n\x1A";
constexpr std::string_view kLineStart = "0\r\nLINE\r\n8\r\n0\r\n10\r\n";
// This piece and the next two begin with CR LF because putField leaves its line open.
constexpr std::string_view kFirstY = "\r\n20\r\n";
constexpr std::string_view kLastX = "\r\n11\r\n";
constexpr std::string_view kLastY = "\r\n21\r\n";
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kFieldChars = 4;

static_assert(kHeader.size() == 25);
// Pels stay below 8 × 16,896 (the widest row fetched) and rows below 65,536: four fields of six
// digits at most fit a record.
constexpr std::size_t kMostDigits = 6;
static_assert(kLineStart.size() + kFirstY.size() + kLastX.size() + kLastY.size() + kLineEnd.size() +
                  4 * kMostDigits <=
              kMostRecordBytes);

std::uint8_t* put(std::uint8_t* out, std::string_view text) {
    for (const char c : text) *out++ = static_cast<std::uint8_t>(c);
    return out;
}

// Right-aligned in four characters; a wider number in full.
std::uint8_t* putField(std::uint8_t* out, std::uint32_t value) {
    // Ten digits hold the largest 32-bit value, 4,294,967,295.
    char digits[10];
    std::size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    // The digits were gathered lowest first, so they are copied out backwards after the blanks: 57
    // is held as 7, 5 and becomes two blanks and 57. Zero still gives one digit.
    for (std::size_t pad = n; pad < kFieldChars; ++pad) *out++ = ' ';
    while (n > 0) *out++ = static_cast<std::uint8_t>(digits[--n]);
    return out;
}

// The length varies with the numbers: 55 bytes when all four fit their fields, up to 63 with six
// digits each.
std::size_t lineEntity(std::uint8_t* out, const TracedRun& run) {
    std::uint8_t* at = put(out, kLineStart);
    at = putField(at, run.first);
    at = put(at, kFirstY);
    at = putField(at, run.rowFromBottom);
    at = put(at, kLastX);
    at = putField(at, run.last);
    at = put(at, kLastY);
    at = putField(at, run.rowFromBottom);
    at = put(at, kLineEnd);
    return static_cast<std::size_t>(at - out);
}

bool writeText(System& system, std::string_view text) {
    return writeBlock(system,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace

bool acadDxfWriteHeader(System& system) {
    return setTracedGeometry(system) && writeText(system, kHeader);
}

bool acadDxfWriteBody(System& system) {
    return writeTracedRuns(system, lineEntity) && writeText(system, kTrailer);
}

}  // namespace talven
