#pragma once
// The system: every record the program keeps for its whole run, owned by one object on one
// virtual PC. Operations take the system by reference; no state lives anywhere else, so two
// systems can run side by side. Only records come in here (the *_state.h headers of each
// folder and core's own), never the operations of a layer above core.

#include "codecs/codec_state.h"
#include "core/file_state.h"
#include "core/fonts.h"
#include "core/page_store.h"
#include "core/settings.h"
#include "core/startup_state.h"
#include "display/display_state.h"
#include "display/text_state.h"
#include "draw/pointer_state.h"
#include "files/browser_state.h"
#include "mandel/mandel_state.h"
#include "output/print_state.h"
#include "platform/machine.h"
#include "scan/scan_state.h"
#include "ui/key_state.h"
#include "ui/option_state.h"
#include "ui/picker_state.h"

namespace talven {

struct System {
    explicit System(platform::Machine& m) : machine(m), page(m, settings) {}
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    platform::Machine& machine;
    Settings settings;
    PageStore page;
    StartupState start;
    DisplayState display;
    Fonts fonts;
    TextCursor text;
    KeyInput keys;
    FileState files;
    BrowserState browser;
    PointerState pointer;
    OptionState options;
    PickerState picker;
    CodecState codec;
    PrintState print;
    MandelState mandel;
    ScanState scan;
};

}  // namespace talven
