#include "codecs/row_placer.h"

#include <algorithm>
#include <utility>

#include "codecs/contract/place_bytes.h"
#include "codecs/contract/transfer_window.h"
#include "core/system.h"

namespace talven {

namespace {

// Keeps the observer away from the moved windows of one placement, and gives it back even when
// the placement unwinds.
class ObserverAside {
public:
    explicit ObserverAside(CodecState& codec) : codec_(codec), kept_(std::move(codec.observer)) {
        codec.observer = nullptr;
    }
    ~ObserverAside() { codec_.observer = std::move(kept_); }
    ObserverAside(const ObserverAside&) = delete;
    ObserverAside& operator=(const ObserverAside&) = delete;

private:
    CodecState& codec_;
    TransferObserver kept_;
};

}  // namespace

RowPlacer::RowPlacer(System& system) : system_(system) {
    TransferWindow& w = system.codec.window;
    corners_.leftByte = w.leftByte;
    corners_.rightByte = w.rightByte;
    corners_.rightBits = w.rightBits;
    corners_.topRow = w.topRow;
    corners_.bottomRow = w.bottomRow;
    // Set up as placement in order would set it up, cut to the page and the file's rows.
    w = corners_;
    setUpWindow(system);
    whole_ = w;
    top_ = std::clamp<std::int32_t>(corners_.topRow, 0,
                                    std::max<std::int32_t>(system.page.pageRows, 0));
    rows_ = w.rowCount;
    w = corners_;
}

RowPlacer::~RowPlacer() {
    whole_.rowsDone = static_cast<std::uint16_t>(std::min(placed_, rows_));
    if (placed_ >= rows_) whole_.state = WindowState::Finished;
    system_.codec.window = whole_;
}

bool RowPlacer::moveTo(std::uint32_t row) {
    if (row >= rows_) return false;
    // Both rows lie on the page, so inside the 16-bit rows.
    TransferWindow moved = corners_;
    moved.topRow = static_cast<std::int16_t>(top_ + static_cast<std::int32_t>(row));
    moved.bottomRow = static_cast<std::int16_t>(top_ + static_cast<std::int32_t>(rows_));
    system_.codec.window = moved;
    setUpWindow(system_);
    return system_.codec.window.state != WindowState::Finished;
}

RowPlacer::Placed RowPlacer::place(std::size_t count) {
    const TransferWindow& w = system_.codec.window;
    const std::uint16_t before = w.rowsDone;
    bool more = false;
    {
        const ObserverAside aside(system_.codec);
        more = placeBytes(system_, count);
    }
    placed_ += static_cast<std::uint32_t>(w.rowsDone - before);
    report();
    if (more) return Placed::More;
    // A window set up with rows to go finishes early only by Esc.
    return w.rowsDone < w.rowCount ? Placed::Aborted : Placed::Full;
}

void RowPlacer::report() {
    if (!system_.codec.observer) return;
    TransferWindow progress = whole_;
    progress.rowsDone = static_cast<std::uint16_t>(std::min(placed_, rows_));
    if (placed_ >= rows_) progress.state = WindowState::Finished;
    system_.codec.observer(progress);
}

}  // namespace talven
