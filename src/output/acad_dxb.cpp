/*
 * Writes dark runs as 9-byte binary line records between a sentinel and an end mark of two zero
 * bytes. The header call must come first: it sets the geometry and refuses what a signed word
 * cannot hold, which the unchecked narrowing in the records relies on. The body then hands
 * lineRecord to the run tracer.
 */
#include "output/acad_dxb.h"

#include <array>
#include <cstdint>

#include "codecs/contract/io_buffer.h"
#include "core/file_access.h"
#include "core/system.h"
#include "output/run_tracer.h"

namespace talven {

namespace {

constexpr std::array<std::uint8_t, 19> kHeader = {'A', 'u',  't',  'o',  'C', 'A', 'D',
                                                  ' ', 'D',  'X',  'B',  ' ', '1', '.',
                                                  '0', '\r', '\n', 0x1A, 0x00};
constexpr std::array<std::uint8_t, 2> kTrailer = {0x00, 0x00};
constexpr std::uint8_t kLineRecord = 0x01;
constexpr std::size_t kRecordBytes = 9;
static_assert(kRecordBytes <= kMostRecordBytes);

// Both ends take the same y, since a run lies within one row.
std::size_t lineRecord(std::uint8_t* out, const TracedRun& run) {
    const std::span<std::uint8_t> record(out, kRecordBytes);
    record[0] = kLineRecord;
    storeLe16(record, 1, static_cast<std::uint16_t>(run.first));
    storeLe16(record, 3, static_cast<std::uint16_t>(run.rowFromBottom));
    storeLe16(record, 5, static_cast<std::uint16_t>(run.last));
    storeLe16(record, 7, static_cast<std::uint16_t>(run.rowFromBottom));
    return kRecordBytes;
}

}  // namespace

bool acadDxbWriteHeader(System& system) {
    if (!setTracedGeometry(system)) return false;
    const CodecState& codec = system.codec;
    // The last pel of a row, 8 × width − 1, must fit as well as the height.
    const std::uint32_t pels = 8u * codec.fileRowBytes;
    // 4,096 row bytes make 32,768 pels, the last being 32,767, which still fits; 4,097 make 32,776
    // and are refused.
    if (pels > 0x8000 || !fitsSigned16(codec.fileRows)) return false;
    return writeBlock(system, kHeader);
}

bool acadDxbWriteBody(System& system) {
    return writeTracedRuns(system, lineRecord) && writeBlock(system, kTrailer);
}

}  // namespace talven
