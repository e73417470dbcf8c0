/*
 * Installs a stateless decoder that copies as much unread input as the output has room for and
 * advances both stream counters by the same amount.
 */
#include "codecs/copying_decoder.h"

#include <algorithm>

#include "codecs/contract/decode_loop.h"
#include "core/system.h"

namespace talven {

void installCopyingDecoder(System& system) {
    system.codec.rowDecoder = [](System&, RowStream& stream) {
        const std::span<const std::uint8_t> input = stream.unread();
        const std::span<std::uint8_t> room = stream.room();
        const std::size_t n = std::min(input.size(), room.size());
        std::copy_n(input.begin(), n, room.begin());
        stream.consumed += n;
        stream.produced += n;
        // False means nothing moved, for want of input or of room.
        return n != 0;
    };
}

}  // namespace talven
