#include "shell/memory_commands.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/system.h"
#include "core/tones.h"
#include "core/unwinds.h"
#include "display/refresh.h"
#include "display/scroll_limits.h"
#include "ui/keys.h"
#include "ui/text_output.h"

namespace talven {

namespace {

constexpr int kPanelX = 64;
constexpr int kPanelY = 32;

constexpr char kWidthTitle[] = "VIRT. PAGE WIDTH SET, IMAGE CLEARED";
struct WidthText {
    std::uint16_t rowBytes;
    std::string_view value;
};
constexpr std::array<WidthText, 4> kWidthTexts = {{
    {128, "Virtual page size 1024"},
    {256, "Virtual page size 2048"},
    {512, "Virtual page size 4096"},
    {1024, "Virtual page size 8192"},
}};

constexpr char kNoDriverText[] =
    "Memory cannot be allocated.\n"
    "No EMS working driver found.\n"
    " PRESS ANY KEY TO CONTINUE";
constexpr char kAlreadyAllocatedText[] =
    "EMS memory cannot be changed\n"
    "   after it is allocated.\n"
    "First Deallocate EMS Memory.\n"
    " PRESS ANY KEY TO CONTINUE";
constexpr char kUnableText[] =
    "Unable to allocate EMS pages\n"
    " PRESS ANY KEY TO CONTINUE";

constexpr char kEmsTitle[] = "       EMS memory allocated";
struct EmsText {
    std::int16_t kilobytes;  // 0: all that is free
    std::string_view value;
};
constexpr std::array<EmsText, 9> kEmsTexts = {{
    {0, "EMS allocation set to ALL  "},
    {128, "EMS allocation set to 128k "},
    {256, "EMS allocation set to 256k "},
    {512, "EMS allocation set to 512k "},
    {1024, "EMS allocation set to 1024k"},
    {1536, "EMS allocation set to 1536k"},
    {2048, "EMS allocation set to 2048k"},
    {3072, "EMS allocation set to 3072k"},
    {4096, "EMS allocation set to 4096k"},
}};
constexpr char kReleasedValue[] = "EMS allocation set to 0";

// The amount in KB is a signed 16-bit field: ALL stops at the last whole 64 KB below 32 MB.
constexpr std::int32_t kLargestRequestKB = 32704;

// The Memory Allocation panel; its number fields are filled in place.
constexpr std::string_view kMemoryPanel =
    "          Memory Allocation\n"
    "STACK=8k, I-O Buffer=32k, LZW hash=20k\n"
    "  Real Memory=000k, EMS Memory=0000k\n"
    "  Page Width=0000, Page Length=0000\n"
    "       Free EMS Memory=0000k\n"
    "     PRESS ANY KEY TO CONTINUE";
constexpr std::size_t fieldAfter(std::string_view label) {
    return kMemoryPanel.find(label) + label.size();
}
constexpr std::size_t kRealMemoryAt = fieldAfter("Real Memory=");
constexpr std::size_t kEmsMemoryAt = fieldAfter("EMS Memory=");
constexpr std::size_t kPageWidthAt = fieldAfter("Page Width=");
constexpr std::size_t kPageLengthAt = fieldAfter("Page Length=");
constexpr std::size_t kFreeEmsAt = fieldAfter("Free EMS Memory=");
static_assert(kMemoryPanel.substr(kRealMemoryAt, 4) == "000k");
static_assert(kMemoryPanel.substr(kEmsMemoryAt, 5) == "0000k");
static_assert(kMemoryPanel.substr(kPageWidthAt, 5) == "0000,");
static_assert(kMemoryPanel.substr(kPageLengthAt, 5) == "0000\n");
static_assert(kMemoryPanel.substr(kFreeEmsAt, 5) == "0000k");
static_assert(kRealMemoryAt < kEmsMemoryAt && kEmsMemoryAt < kPageWidthAt &&
              kPageWidthAt < kPageLengthAt && kPageLengthAt < kFreeEmsAt);

// A four-digit number field: leading zeros become blanks, the units digit always shows. A
// number of five digits or more is shown whole; every such field ends its line, so the line
// simply grows (the panel's frame is wide enough for five digits).
std::string fourDigitField(std::uint32_t n) {
    if (n >= 10000) return std::to_string(n);
    std::string field(4, ' ');
    for (int i = 3; i >= 0; --i) {
        field[static_cast<std::size_t>(i)] = static_cast<char>('0' + n % 10);
        n /= 10;
        if (n == 0) break;
    }
    return field;
}

std::string_view pageWidthText(std::uint16_t rowBytes) {
    switch (rowBytes) {
        case 128:
            return "1024";
        case 256:
            return "2048";
        case 512:
            return "4096";
        default:
            return "8192";
    }
}

// A panel at (64, 32) that waits for a key and ends the command.
[[noreturn]] void refuse(System& system, std::string_view text) {
    setTextCursor(system, kPanelX, kPanelY, kPanelX);
    showBox(system, text);
    readKey(system);
    system.text.leftMargin = 0;
    refreshWindow(system);
    endCommand();
}

}  // namespace

void setPageWidth(System& system, std::uint16_t rowBytes) {
    system.settings.setRowBytes(rowBytes);
    system.page.recomputeLength();
    computeScrollLimits(system);
    system.page.erasePage();
    system.display.viewBand = 0;
    system.display.viewOffset = 0;
}

void setPageWidthCommand(System& system, std::uint16_t rowBytes) {
    for (const WidthText& w : kWidthTexts) {
        if (w.rowBytes != rowBytes) continue;
        setPageWidth(system, rowBytes);
        settingChanged(system, kWidthTitle, w.value);
    }
    // No menu item asks for another width.
    blop(system);
    endCommand();
}

void allocateEmsCommand(System& system, std::int16_t kilobytes) {
    const EmsText* text = nullptr;
    for (const EmsText& t : kEmsTexts) {
        if (t.kilobytes == kilobytes) text = &t;
    }
    if (text == nullptr) {
        // No menu item asks for another amount.
        blop(system);
        endCommand();
    }
    PageStore& page = system.page;
    if (page.emsFrame == 0) refuse(system, kNoDriverText);
    if (page.emsPages != 0) refuse(system, kAlreadyAllocatedText);

    std::int32_t request = kilobytes;
    if (kilobytes == 0)
        request = std::min<std::int32_t>((page.emsFree & ~3) * 16, kLargestRequestKB);
    system.settings.setEmsAllocKB(static_cast<std::int16_t>(request));
    if (!page.emsAllocate()) refuse(system, kUnableText);

    page.recomputeLength();
    computeScrollLimits(system);
    settingChanged(system, kEmsTitle, text->value);
}

void releaseEmsCommand(System& system) {
    PageStore& page = system.page;
    if (page.emsFrame == 0) refuse(system, kNoDriverText);
    system.settings.setEmsAllocKB(0);
    // Nothing held is no failure here. The window's band may have been an EMS band.
    if (page.emsRelease()) system.display.viewBand = 0;
    page.recomputeLength();
    computeScrollLimits(system);
    settingChanged(system, kEmsTitle, kReleasedValue);
}

void memoryPanelCommand(System& system) {
    const PageStore& page = system.page;
    std::string panel(kMemoryPanel);
    // From the last field to the first, so that a field that grows moves none still to fill.
    panel.replace(kFreeEmsAt, 4, fourDigitField(std::uint32_t{page.emsFree} * 16));
    panel.replace(kPageLengthAt, 4,
                  fourDigitField(static_cast<std::uint32_t>(std::max<int>(page.pageRows, 0))));
    panel.replace(kPageWidthAt, 4, pageWidthText(page.rowBytes()));
    panel.replace(kEmsMemoryAt, 4, fourDigitField(std::uint32_t{page.emsPages} * 16));
    const std::string real = fourDigitField(static_cast<std::uint32_t>(page.blockCount()) * 32);
    panel.replace(kRealMemoryAt, 3, real.substr(real.size() - 3));

    setTextCursor(system, kPanelX, kPanelY, kPanelX);
    showBox(system, panel);
    readKey(system);
    blip(system);
    system.text.leftMargin = 0;
    refreshWindow(system);
    endCommand();
}

}  // namespace talven
