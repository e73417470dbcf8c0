/*
 * Supplies the default multi-byte send, built on the one-byte send.
 */
#include "output/print_sink.h"

namespace talven {

PrintSink::~PrintSink() = default;

void PrintSink::send(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) send(b);
}

}  // namespace talven
