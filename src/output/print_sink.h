#pragma once
// Where the bytes of a print job go. The strip engine and the drivers only ever send bytes; the
// workbench's sink is sendByte (a printer port or the print file, with the keyboard check
// before every byte and the abort that ends the command), the converter's is its output file,
// and a test's is a buffer.

#include <cstdint>
#include <span>

namespace talven {

class PrintSink {
public:
    virtual ~PrintSink();
    // One byte of the printer stream. A sink that cannot go on does not return (the workbench
    // unwinds the command; the converter throws its failure).
    virtual void send(std::uint8_t byte) = 0;
    // Several bytes, in order; a sink may take them in one go.
    virtual void send(std::span<const std::uint8_t> bytes);
};

}  // namespace talven
