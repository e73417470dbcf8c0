/*
 * Hands out the shared buffers as spans and checks their region bounds at compile time.
 */
#include "codecs/contract/io_buffer.h"

#include "core/system.h"

namespace talven {

static_assert(kInputWindowEnd <= kIoBufferBytes, "the input window lies inside the I/O buffer");
static_assert(kStagingFlushAt + std::size_t{2048} <= kIoBufferBytes,
              "a coded page row fits behind the flush point");

std::span<std::uint8_t> ioBuffer(System& system) {
    return system.start.ioBuffer;
}

std::span<std::uint8_t> headerBytes(System& system) {
    // The scratch bytes in front are skipped, so offset 0 is the file's first header byte.
    return std::span<std::uint8_t>(system.codec.headerBuffer).subspan(kHeaderScratchBytes);
}

}  // namespace talven
