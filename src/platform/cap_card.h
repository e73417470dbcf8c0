#pragma once
// A LaserMaster CAPCard: a printer controller with a page memory of its own, 300 dpi, letter
// size (2,550 × 3,300 pels), reached through its extension of the BIOS printer service
// (interrupt 17h, AH 10h, AL 2Fh, DX FFFFh) with the address of a raster line block:
//
//   word 0  x: the byte column on the card's page (0 is the left edge)
//   word 1  y: the row on the card's page, counted from 1 at the top edge
//   word 2  bytes of each line
//   word 3  lines in the block
//   word 4  offset of the lines' data, word 5 its segment (conventional memory)
//   word 6  bytes of each line again
//
// A set bit is a dot of toner, black on the paper. Lines that reach past the page's edges are
// cut there. The card sits on one printer port; a form feed printed there ejects the page: it
// goes to the card's page writer and the page is cleared. A page that nothing was placed on
// since the last eject is not written (so that the form feeds of other print jobs on the port
// make no empty pages).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace talven::platform {

class Dos;

inline constexpr int kCardPagePels = 2550;
inline constexpr int kCardPageRows = 3300;
inline constexpr int kCardRowBytes = (kCardPagePels + 7) / 8;  // 319; the last byte has 6 pels
inline constexpr std::size_t kCardLineBlockWords = 7;

// Where an ejected page goes: `rows` holds kCardPageRows rows of kCardRowBytes, a set bit black.
// False, with the reason in `error`, when the page could not be written.
class CardPageWriter {
public:
    virtual ~CardPageWriter() = default;
    virtual bool writePage(std::span<const std::uint8_t> rows, std::string& error) = 0;
};

struct CapCardConfig {
    std::shared_ptr<CardPageWriter> writer;
    std::uint16_t port = 0;  // 0 = LPT1
};

class CapCard {
public:
    // `report` takes a fault no call can return (a page that could not be written).
    CapCard(Dos& dos, CapCardConfig config, std::function<void(const std::string&)> report);

    std::uint16_t port() const { return port_; }

    // The card's service: places the lines of the block. A block whose data does not lie in
    // memory the program owns places nothing.
    void placeLines(std::span<const std::uint16_t, kCardLineBlockWords> block);

    // A byte printed on the card's port. False when a form feed's page could not be written:
    // the page stays, and the next form feed tries again.
    bool printerByte(std::uint8_t byte);

    // For tests and the page writers.
    std::span<const std::uint8_t> page() const { return page_; }
    bool pageTouched() const { return touched_; }
    int pagesWritten() const { return pagesWritten_; }

private:
    bool eject();

    Dos& dos_;
    std::shared_ptr<CardPageWriter> writer_;
    std::uint16_t port_ = 0;
    std::function<void(const std::string&)> report_;
    std::vector<std::uint8_t> page_;
    bool touched_ = false;
    bool failureReported_ = false;
    int pagesWritten_ = 0;
};

}  // namespace talven::platform
