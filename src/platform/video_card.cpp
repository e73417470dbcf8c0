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
    : adapter(a), plain(kPlainBytes, 0), extended(2 * kPlainBytes, 0) {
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
    biosVideoCall(*impl_, regs);
    impl_->changed();
}

void VideoCard::setAllPaletteRegisters(std::span<const std::uint8_t, 17> registers) {
    std::lock_guard lock(impl_->mutex);
    biosSetAllPalette(*impl_, registers);
    impl_->changed();
}

std::uint8_t VideoCard::read(std::uint16_t segment, std::uint16_t offset) {
    std::lock_guard lock(impl_->mutex);
    const std::uint32_t address = linearAddress(segment, offset);
    const MemoryWindow* w = impl_->find(address);
    if (w == nullptr) return 0xFF;
    const std::uint32_t index = address - w->start;
    return w->planar ? impl_->planar.read(static_cast<std::uint16_t>(index)) : w->bytes[index];
}

void VideoCard::write(std::uint16_t segment, std::uint16_t offset, std::uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    const std::uint32_t address = linearAddress(segment, offset);
    const MemoryWindow* w = impl_->find(address);
    if (w == nullptr) return;
    const std::uint32_t index = address - w->start;
    if (w->planar) {
        impl_->planar.write(static_cast<std::uint16_t>(index), value);
    } else {
        w->bytes[index] = value;
    }
    impl_->changed();
}

void VideoCard::writeBlock(std::uint16_t segment, std::uint16_t offset,
                           std::span<const std::uint8_t> bytes) {
    std::lock_guard lock(impl_->mutex);
    std::size_t done = 0;
    while (done < bytes.size()) {
        // Offsets wrap within the segment, as consecutive byte writes do.
        const auto at = static_cast<std::uint16_t>(offset + done);
        const std::uint32_t address = linearAddress(segment, at);
        const auto beforeWrap =
            static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size() - done, 0x10000u - at));
        const MemoryWindow* w = impl_->find(address);
        if (w == nullptr) {
            done += impl_->gapAfter(address, beforeWrap);
            continue;
        }
        const std::uint32_t index = address - w->start;
        const std::uint32_t run = std::min(beforeWrap, w->size - index);
        const auto part = bytes.subspan(done, run);
        if (w->planar) {
            impl_->planar.writeBlock(static_cast<std::uint16_t>(index), part);
        } else {
            std::copy(part.begin(), part.end(), w->bytes + index);
        }
        done += run;
    }
    impl_->changed();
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

void VideoCard::out(std::uint16_t port, std::uint8_t value) {
    std::lock_guard lock(impl_->mutex);
    switch (impl_->adapter) {
        case Adapter::Vga:
        case Adapter::Ega:
            impl_->outEga(port, value);
            break;
        case Adapter::Hercules:
            impl_->outHercules(port, value);
            break;
        default:
            impl_->outCga(port, value);
            break;
    }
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
    return renderPicture(*impl_);
}

std::uint64_t VideoCard::generation() const {
    return impl_->generation.load(std::memory_order_relaxed);
}

}  // namespace talven::platform
