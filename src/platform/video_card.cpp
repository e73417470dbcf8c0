#include "platform/video_card.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/video_state.h"

namespace talven::platform {

namespace {

constexpr std::uint32_t kSegmentA000 = 0xA0000;
constexpr std::uint32_t kSegmentB000 = 0xB0000;
constexpr std::uint32_t kSegmentB800 = 0xB8000;
constexpr std::uint32_t kGeniusLowerBytes = 49152;  // 496 lines of 91 bytes, rounded to 16 KB

struct AdapterName {
    Adapter adapter;
    std::string_view name;
};

constexpr std::array<AdapterName, 7> kAdapterNames{{
    {Adapter::Vga, "vga"},
    {Adapter::Ega, "ega"},
    {Adapter::Cga, "cga"},
    {Adapter::Hercules, "herc"},
    {Adapter::Att, "att"},
    {Adapter::Genius, "genius"},
    {Adapter::Amdek, "amdek"},
}};

// The ROM text that identifies the machine, at FC00h:0040h. The Olivetti-built AT&T 6300 has
// its maker's copyright there; the other machines a text of this virtual PC's BIOS, which
// starts with the same "(" so that a check for the Olivetti text has to compare it.
constexpr std::uint32_t kRomTextAddress = 0xFC040;
constexpr std::string_view kOlivettiRomText = "ROM BIOS (C)   OLIVETTI 1986 AT&T 6300";
constexpr std::string_view kPlainRomText = "ROM BIOS (C) 1989 VIRTUAL PC";

constexpr std::uint32_t linearAddress(std::uint16_t segment, std::uint16_t offset) {
    return (std::uint32_t{segment} << 4) + offset;
}

}  // namespace

bool parseAdapter(std::string_view name, Adapter& adapter) {
    for (const auto& entry : kAdapterNames) {
        if (entry.name == name) {
            adapter = entry.adapter;
            return true;
        }
    }
    return false;
}

std::string_view adapterName(Adapter adapter) {
    for (const auto& entry : kAdapterNames) {
        if (entry.adapter == adapter) return entry.name;
    }
    return "vga";
}

VideoState::VideoState(Adapter a)
    : adapter(a), plain(kPlainBytes, 0), extended(std::size_t{2} * kPlainBytes, 0) {
    updateWindows();
}

void VideoState::updateWindows() {
    windowCount = 0;
    auto add = [this](std::uint32_t start, std::uint32_t size, bool isPlanar, std::uint8_t* bytes) {
        windows[windowCount++] = MemoryWindow{start, size, isPlanar, bytes};
    };
    switch (adapter) {
        case Adapter::Vga:
        case Adapter::Ega:
            if (mode.layout == Layout::Planar) {
                add(kSegmentA000, PlanarMemory::kPlaneBytes, true, nullptr);
            } else if (mode.monochrome) {
                add(kSegmentB000, 32768, false, plain.data());
            } else {
                add(kSegmentB800, 32768, false, plain.data());
            }
            break;
        case Adapter::Cga:
            add(kSegmentB800, 16384, false, plain.data());
            break;
        case Adapter::Att:
            add(kSegmentB800, 32768, false, plain.data());
            break;
        case Adapter::Hercules:
            // Page 1 (B000h:8000h, the same bytes as B800h:0000h) only when the configuration
            // switch allows it, so that the card can sit beside a colour adapter.
            add(kSegmentB000, (hercConfig & kHercAllowPageOne) != 0 ? 65536 : 32768, false,
                plain.data());
            break;
        case Adapter::Genius:
            add(kSegmentA000, kPlainBytes, false, extended.data());
            add(kSegmentB000, kMonoTextBytes, false, geniusText());
            add(kSegmentB800, kGeniusLowerBytes, false, plain.data());
            break;
        case Adapter::Amdek: {
            const std::uint32_t field = (amdekControl & kAmdekFieldSelect) != 0 ? kPlainBytes : 0;
            add(kSegmentA000, kPlainBytes, false, extended.data() + field);
            add(kSegmentB800, 16384, false, plain.data());
            break;
        }
    }
}

struct VideoCard::Impl : VideoState {
    explicit Impl(Adapter a) : VideoState(a) {}

    // Bytes written to all four planes alike, kept once until the planes take them.
    std::vector<std::uint8_t> pending = std::vector<std::uint8_t>(PlanarMemory::kPlaneBytes);
    std::uint32_t pendingStart = 0;
    std::uint32_t pendingEnd = 0;

    const MemoryWindow* find(std::uint32_t address) const {
        for (std::size_t i = 0; i < windowCount; ++i) {
            const MemoryWindow& w = windows[i];
            if (address >= w.start && address - w.start < w.size) return &w;
        }
        return nullptr;
    }
    // Bytes from `address` up to the next window start (or `limit` when there is none).
    std::uint32_t gapAfter(std::uint32_t address, std::uint32_t limit) const {
        std::uint32_t gap = limit;
        for (std::size_t i = 0; i < windowCount; ++i) {
            if (windows[i].start > address) gap = std::min(gap, windows[i].start - address);
        }
        return gap;
    }

    std::uint8_t statusByte(std::uint8_t retraceBits) {
        // Display enable and retrace alternate from read to read, so that wait loops end.
        ++statusReads;
        return (statusReads & 1) != 0 ? retraceBits : 0x00;
    }

    // Writes that reach all four planes with the same bytes (how a 16-colour mode shows one
    // plane) are kept once, in `pending` over [pendingStart, pendingEnd), until something
    // needs the planes: the redraw of a whole screen then costs one copy of its bytes, as on
    // the card, where one write reaches all four planes.
    bool sharedPlaneWrite() const;
    // The `count` bytes of `pending` from `index` on, to be written in full; the range joins
    // the pending one (which is first given to the planes when the two neither touch nor
    // overlap).
    std::span<std::uint8_t> pendingBytes(std::uint32_t index, std::uint32_t count);
    // Gives the pending bytes to the planes. Everything that reads the planes, or writes them
    // in any other way, calls it first.
    void catchUpPlanes();
    // The run of plain memory or pending bytes where `count` bytes from `address` may be
    // written directly; empty when there is none.
    std::span<std::uint8_t> directBytes(std::uint32_t address, std::uint32_t count);

    // The memory and port operations, with the card's lock held by the caller.
    std::uint8_t readByte(std::uint32_t address);
    void writeByte(std::uint32_t address, std::uint8_t value);
    void writeRun(std::uint16_t segment, std::uint16_t offset, std::span<const std::uint8_t> bytes);
    void outPort(std::uint16_t port, std::uint8_t value);

    void outEga(std::uint16_t port, std::uint8_t value);
    void outCga(std::uint16_t port, std::uint8_t value);
    void outHercules(std::uint16_t port, std::uint8_t value);
    std::uint8_t inEga(std::uint16_t port);
};

VideoCard::VideoCard(Adapter adapter) : impl_(std::make_unique<Impl>(adapter)) {
    // The power-on self test leaves the text mode of the display the card drives; the
    // Genius's monitor is monochrome.
    Regs regs;
    regs.ax = adapter == Adapter::Hercules || adapter == Adapter::Genius ? 0x0007 : 0x0003;
    biosVideoCall(*impl_, regs);
}

VideoCard::~VideoCard() = default;

Adapter VideoCard::adapter() const {
    return impl_->adapter;
}

void VideoCard::int10(Regs& regs) {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpPlanes();
    biosVideoCall(*impl_, regs);
    impl_->changed();
}

void VideoCard::setAllPaletteRegisters(std::span<const std::uint8_t, 17> registers) {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpPlanes();
    biosSetAllPalette(*impl_, registers);
    impl_->changed();
}

std::uint8_t VideoCard::read(std::uint16_t segment, std::uint16_t offset) {
    std::lock_guard lock(impl_->mutex);
    return impl_->readByte(linearAddress(segment, offset));
}

void VideoCard::write(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->writeByte(linearAddress(segment, offset), value);
    impl_->changed();
}

void VideoCard::writeBlock(std::uint16_t segment, std::uint16_t offset,
                           std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(impl_->mutex);
    impl_->writeRun(segment, offset, bytes);
    impl_->changed();
}

std::uint8_t VideoCard::Impl::readByte(std::uint32_t address) {
    const MemoryWindow* w = find(address);
    if (w == nullptr) return 0xFF;
    const std::uint32_t index = address - w->start;
    if (!w->planar) return w->bytes[index];
    catchUpPlanes();
    return planar.read(static_cast<std::uint16_t>(index));
}

void VideoCard::Impl::writeByte(std::uint32_t address, std::uint8_t value) {
    const MemoryWindow* w = find(address);
    if (w == nullptr) return;
    const std::uint32_t index = address - w->start;
    if (!w->planar) {
        w->bytes[index] = value;
    } else if (sharedPlaneWrite()) {
        pendingBytes(index, 1)[0] = value;
    } else {
        catchUpPlanes();
        planar.write(static_cast<std::uint16_t>(index), value);
    }
}

void VideoCard::Impl::writeRun(std::uint16_t segment, std::uint16_t offset,
                               std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Offsets wrap within the segment, as consecutive byte writes do.
        const auto at = static_cast<std::uint16_t>(offset + done);
        const std::uint32_t address = linearAddress(segment, at);
        const auto beforeWrap =
            static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - done, 0x10000u - at));
        const MemoryWindow* w = find(address);
        if (w == nullptr) {
            done += gapAfter(address, beforeWrap);
            continue;
        }
        const std::uint32_t index = address - w->start;
        const std::uint32_t run = std::min(beforeWrap, w->size - index);
        const auto part = bytes.subspan(done, run);
        if (!w->planar) {
            std::copy(part.begin(), part.end(), w->bytes + index);
        } else if (sharedPlaneWrite()) {
            std::copy(part.begin(), part.end(), pendingBytes(index, run).begin());
        } else {
            catchUpPlanes();
            planar.writeBlock(static_cast<std::uint16_t>(index), part);
        }
        done += run;
    }
}

bool VideoCard::Impl::sharedPlaneWrite() const {
    // Write mode 0 with every bit from the processor, unrotated, replacing, no set/reset,
    // all planes enabled: every plane takes the processor's bytes.
    return planar.mapMask() == 0x0F && (planar.graphicsRegister(PlanarMemory::kGcMode) & 3) == 0 &&
           (planar.graphicsRegister(PlanarMemory::kGcDataRotate) & 0x1F) == 0 &&
           (planar.graphicsRegister(PlanarMemory::kGcEnableSetReset) & 0x0F) == 0 &&
           planar.graphicsRegister(PlanarMemory::kGcBitMask) == 0xFF;
}

std::span<std::uint8_t> VideoCard::Impl::pendingBytes(std::uint32_t index, std::uint32_t count) {
    const std::uint32_t end = index + count;
    if (pendingEnd > pendingStart && (end < pendingStart || index > pendingEnd)) catchUpPlanes();
    if (pendingEnd == pendingStart) {
        pendingStart = index;
        pendingEnd = end;
    } else {
        pendingStart = std::min(pendingStart, index);
        pendingEnd = std::max(pendingEnd, end);
    }
    return std::span(pending).subspan(index, count);
}

void VideoCard::Impl::catchUpPlanes() {
    if (pendingEnd == pendingStart) return;
    const auto bytes =
        std::span<const std::uint8_t>(pending).subspan(pendingStart, pendingEnd - pendingStart);
    const auto start = static_cast<std::uint16_t>(pendingStart);
    pendingStart = pendingEnd = 0;
    // A plain write to all four planes, with the registers as they were afterwards (the
    // latches are not involved).
    const std::uint8_t sequencerIndex = planar.sequencerIndex();
    const std::uint8_t graphicsIndex = planar.graphicsIndex();
    planar.selectSequencer(PlanarMemory::kSeqMapMask);
    const std::uint8_t mapMask = planar.readSequencer();
    struct Saved {
        std::uint8_t index;
        std::uint8_t value;
    };
    std::array<Saved, 4> saved{{
        {PlanarMemory::kGcEnableSetReset, 0},
        {PlanarMemory::kGcDataRotate, 0},
        {PlanarMemory::kGcMode, 0},
        {PlanarMemory::kGcBitMask, 0},
    }};
    for (Saved& r : saved) {
        r.value = planar.graphicsRegister(r.index);
        planar.selectGraphics(r.index);
        if (r.index == PlanarMemory::kGcMode) {
            planar.writeGraphics(static_cast<std::uint8_t>(r.value & 0xFC));
        } else {
            planar.writeGraphics(r.index == PlanarMemory::kGcBitMask ? 0xFF : 0x00);
        }
    }
    planar.writeSequencer(static_cast<std::uint8_t>(mapMask | 0x0F));
    planar.writeBlock(start, bytes);
    planar.writeSequencer(mapMask);
    for (const Saved& r : saved) {
        planar.selectGraphics(r.index);
        planar.writeGraphics(r.value);
    }
    planar.selectSequencer(sequencerIndex);
    planar.selectGraphics(graphicsIndex);
}

std::span<std::uint8_t> VideoCard::Impl::directBytes(std::uint32_t address, std::uint32_t count) {
    const MemoryWindow* w = find(address);
    if (w == nullptr) return {};
    const std::uint32_t index = address - w->start;
    if (count > w->size - index) return {};
    if (!w->planar) return {w->bytes + index, count};
    if (!sharedPlaneWrite()) return {};
    return pendingBytes(index, count);
}

VideoCard::Session VideoCard::session() {
    return Session(*impl_);
}

VideoCard::Session::Session(Impl& impl) : impl_(impl), lock_(impl.mutex) {}

VideoCard::Session::~Session() {
    impl_.changed();
}

std::uint8_t VideoCard::Session::read(std::uint16_t segment, std::uint16_t offset) {
    return impl_.readByte(linearAddress(segment, offset));
}

void VideoCard::Session::write(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    impl_.writeByte(linearAddress(segment, offset), value);
}

void VideoCard::Session::writeBlock(std::uint16_t segment, std::uint16_t offset,
                                    std::span<const std::uint8_t> bytes) {
    impl_.writeRun(segment, offset, bytes);
}

std::span<std::uint8_t> VideoCard::Session::directBytes(std::uint16_t segment, std::uint16_t offset,
                                                        std::size_t length) {
    if (length > 0x10000u - offset) return {};
    return impl_.directBytes(linearAddress(segment, offset), static_cast<std::uint32_t>(length));
}

void VideoCard::Session::out(std::uint16_t port, std::uint8_t value) {
    impl_.outPort(port, value);
}

void VideoCard::Session::outWord(std::uint16_t port, std::uint16_t value) {
    impl_.outPort(port, static_cast<std::uint8_t>(value & 0xFF));
    impl_.outPort(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

void VideoCard::Impl::outEga(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3C0:
            if (!attributeDataNext) {
                attributeIndex = value & 0x1F;
            } else if (attributeIndex < palette.size()) {
                palette[attributeIndex] = value & 0x3F;
            } else if (attributeIndex == 0x11) {
                overscan = value & 0x3F;
            }
            attributeDataNext = !attributeDataNext;
            break;
        case 0x3C4:
            planar.selectSequencer(value);
            break;
        case 0x3C5:
            planar.writeSequencer(value);
            break;
        case 0x3CE:
            planar.selectGraphics(value);
            break;
        case 0x3CF:
            planar.writeGraphics(value);
            break;
        default:
            break;
    }
}

std::uint8_t VideoCard::Impl::inEga(std::uint16_t port) {
    // The EGA's registers are write-only; the VGA reads them back.
    const bool vga = adapter == Adapter::Vga;
    switch (port) {
        case 0x3C4:
            return vga ? planar.sequencerIndex() : 0xFF;
        case 0x3C5:
            return vga ? planar.readSequencer() : 0xFF;
        case 0x3CE:
            return vga ? planar.graphicsIndex() : 0xFF;
        case 0x3CF:
            return vga ? planar.readGraphics() : 0xFF;
        case 0x3C1:
            if (!vga) return 0xFF;
            if (attributeIndex < palette.size()) return palette[attributeIndex];
            return attributeIndex == 0x11 ? overscan : 0x00;
        case 0x3BA:
        case 0x3DA:
            // Reading input status 1 sets the attribute flip-flop to expect an index.
            attributeDataNext = false;
            return statusByte(0x09);
        default:
            return 0xFF;
    }
}

void VideoCard::Impl::outCga(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3D4:
            cgaCrtcIndex = value;
            return;
        case 0x3D5:
            if (cgaCrtcIndex < cgaCrtc.size()) cgaCrtc[cgaCrtcIndex] = value;
            return;
        case 0x3D8:
            cgaModeControl = value;
            return;
        case 0x3D9:
            cgaColourSelect = value;
            return;
        default:
            break;
    }
    if (adapter == Adapter::Att && port == 0x3DE) {
        attModeControl2 = value;
    } else if (adapter == Adapter::Genius && port == 0x3B0) {
        geniusControl = value;
    } else if (adapter == Adapter::Genius && port == 0x3B8) {
        geniusMonoControl = value;
    } else if (adapter == Adapter::Amdek) {
        if (port == 0x3DD) amdekStartLow = value;
        if (port == 0x3DE) amdekStartHigh = value;
        if (port == 0x3DF) {
            amdekControl = value;
            updateWindows();
        }
    }
}

void VideoCard::Impl::outHercules(std::uint16_t port, std::uint8_t value) {
    switch (port) {
        case 0x3B4:
            hercCrtcIndex = value;
            break;
        case 0x3B5:
            if (hercCrtcIndex < hercCrtc.size()) hercCrtc[hercCrtcIndex] = value;
            break;
        case 0x3B8:
            hercModeControl = value;
            break;
        case 0x3BF:
            hercConfig = value;
            updateWindows();
            break;
        default:
            break;
    }
}

void VideoCard::Impl::outPort(std::uint16_t port, std::uint8_t value) {
    switch (adapter) {
        case Adapter::Vga:
        case Adapter::Ega:
            outEga(port, value);
            break;
        case Adapter::Hercules:
            outHercules(port, value);
            break;
        default:
            outCga(port, value);
            break;
    }
}

void VideoCard::out(std::uint16_t port, std::uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    impl_->outPort(port, value);
    impl_->changed();
}

std::uint8_t VideoCard::in(std::uint16_t port) {
    std::lock_guard lock(impl_->mutex);
    switch (impl_->adapter) {
        case Adapter::Vga:
        case Adapter::Ega:
            return impl_->inEga(port);
        case Adapter::Hercules:
            // Bit 7 is the vertical sync of the Hercules status port.
            return port == 0x3BA ? impl_->statusByte(0x81) : 0xFF;
        default:
            return port == 0x3DA ? impl_->statusByte(0x09) : 0xFF;
    }
}

std::uint8_t VideoCard::readRom(std::uint16_t segment, std::uint16_t offset) const {
    const std::string_view text = impl_->adapter == Adapter::Att ? kOlivettiRomText : kPlainRomText;
    const std::uint32_t address = linearAddress(segment, offset);
    if (address >= kRomTextAddress && address - kRomTextAddress < text.size()) {
        return static_cast<std::uint8_t>(text[address - kRomTextAddress]);
    }
    return 0xFF;
}

RenderedFrame VideoCard::render() const {
    std::lock_guard lock(impl_->mutex);
    impl_->catchUpPlanes();
    return renderPicture(*impl_);
}

std::uint64_t VideoCard::generation() const {
    return impl_->generation.load(std::memory_order_relaxed);
}

}  // namespace talven::platform
