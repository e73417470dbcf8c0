// CONFIG.TN and the keystroke stream: any configuration image, command line and typed keys
// must play without a crash, a hang or an access outside a buffer.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/startup_state.h"
#include "core/unwinds.h"
#include "display/display_setup.h"
#include "support/test_system.h"
#include "ui/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven;
    test::TestSystem t(test::TestSystemOptions{3, std::nullopt, 128, {}, false});
    System& s = t.system();
    const std::size_t settingsBytes = std::min(size, Settings::kBytes);
    std::memcpy(s.settings.bytes().data(), data, settingsBytes);
    s.settings.repairLoaded();
    s.page.recomputeLength();
    data += settingsBytes;
    size -= settingsBytes;
    const std::size_t lineBytes = std::min(size, std::size_t{127});
    std::memcpy(s.start.commandLine.data(), data, lineBytes);
    data += lineBytes;
    size -= lineBytes;
    startUpDisplay(s, 0x12);
    startCommandLineStream(s, 0);
    for (std::size_t i = 0; i + 1 < size && i < 2 * platform::Keyboard::kBufferKeys; i += 2) {
        t.machine().keyboard().push(static_cast<std::uint16_t>(data[i] << 8 | data[i + 1]));
    }
    try {
        for (int i = 0; i < 10000; ++i) readKey(s);
    } catch (const test::NothingToRead&) {
    } catch (const AbortToView&) {
    } catch (const platform::ProcessExit&) {
    }
    return 0;
}
