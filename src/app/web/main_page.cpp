// talven in a web page. The system runs cooperatively on the page's own thread: main() starts
// it, and every wait for a key or a delay yields to the browser (Asyncify) until input arrives.
// While it waits, the page's script calls the functions below: keys and mouse in, the rendered
// frame and the sounding tone out. Keys go through the SDL front-end's table (app/pc_keys.h);
// the page names each key by its USB HID usage, which is the SDL scan code.

#include <emscripten.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/engine.h"
#include "app/host_options.h"
#include "app/pc_keys.h"
#include "platform/machine.h"
#include "ui/keys.h"

namespace {

using namespace talven;

// The page's script hears of the system's waits (to keep drive C and for tests) and of its end.
EM_JS(void, pageIdle, (), { Module.onTalvenIdle(); });
EM_JS(void, pageExited, (int code, const char* failure),
      { Module.onTalvenExit(code, UTF8ToString(failure)); });

// The speaker's frequency (0: silent) each time it changes, as the system yields: a tone's
// steps are delays, so every step of a blip reaches the page's oscillator as it starts.
EM_JS(void, pageTone, (int hz), { Module.onTalvenTone(hz); });

constexpr auto kRepeatDelay = std::chrono::milliseconds(500);

const platform::Speaker* pageSpeaker = nullptr;

void yieldToBrowser(std::chrono::microseconds wait) {
    static std::uint32_t told = 0;
    if (pageSpeaker != nullptr && pageSpeaker->soundingHz() != told) {
        told = pageSpeaker->soundingHz();
        pageTone(static_cast<int>(told));
    }
    emscripten_sleep(static_cast<unsigned>((wait.count() + 999) / 1000));
}

// What the page's calls reach: the engine and the keys held.
class WebFrontEnd {
public:
    explicit WebFrontEnd(app::Engine& engine) : engine_(engine), machine_(engine.machine()) {
        machine_.input().setIdleHook([](std::uint64_t) { pageIdle(); });
    }

    // True when the key was taken (the page then keeps the browser from acting on it).
    bool keyDown(SDL_Scancode scancode, SDL_Keymod mod, bool repeat) {
        platform::Keyboard& keyboard = machine_.keyboard();
        keyboard.setShiftFlags(app::biosShiftFlags(mod));
        if (app::isCtrlBreak(scancode, mod)) {
            if (!repeat) machine_.pressCtrlBreak();
            return true;
        }
        if (altEntry_.keyDown(scancode, mod)) {
            held_.reset();
            return true;
        }
        // The browser's repeats of a held keypad key are not used: each frame repeats it.
        if (repeat && held_ == scancode) return true;
        const auto code = app::biosKeyCode(scancode, mod);
        if (!code) return false;
        if (!repeat && app::isKeypadCode(*code)) {
            held_ = scancode;
            heldSince_ = std::chrono::steady_clock::now();
        } else {
            held_.reset();
        }
        keyboard.push(*code);  // a key that finds the buffer full is lost, as on a PC
        return true;
    }

    void keyUp(SDL_Scancode scancode, SDL_Keymod mod) {
        if (held_ == scancode) held_.reset();
        machine_.keyboard().setShiftFlags(app::biosShiftFlags(mod));
        if (const auto code = altEntry_.keyUp(scancode, mod)) machine_.keyboard().push(*code);
    }

    // Once per animation frame: the held key's next step, and the frame when it changed.
    // Returns the frame's pixels (0x00RRGGBB each), or nullptr when nothing changed.
    const std::uint32_t* frame(SDL_Keymod mod) {
        if (held_ && std::chrono::steady_clock::now() - heldSince_ >= kRepeatDelay) {
            const auto code = app::biosKeyCode(*held_, mod);
            if (code && app::isKeypadCode(*code)) machine_.keyboard().push(*code);
        }
        const std::uint64_t generation = machine_.video().generation();
        if (haveFrame_ && generation == shownGeneration_) return nullptr;
        frame_ = machine_.video().render();
        shownGeneration_ = generation;
        haveFrame_ = true;
        return frame_.pixels.data();
    }
    const platform::RenderedFrame& lastFrame() const { return frame_; }

    void mouse(int dx, int dy, int buttons) {
        if (dx != 0 || dy != 0) machine_.mouse().addMotion(dx, dy);
        if ((buttons & 1) != 0) machine_.mouse().press(platform::MouseButton::Left);
        if ((buttons & 2) != 0) machine_.mouse().press(platform::MouseButton::Right);
        if ((buttons & 4) != 0) machine_.mouse().press(platform::MouseButton::Middle);
    }

    bool finished() const { return engine_.finished(); }

private:
    app::Engine& engine_;
    platform::Machine& machine_;
    app::AltKeypadEntry altEntry_;
    std::optional<SDL_Scancode> held_;
    std::chrono::steady_clock::time_point heldSince_;
    platform::RenderedFrame frame_;
    std::uint64_t shownGeneration_ = 0;
    bool haveFrame_ = false;
};

// The page's calls arrive as plain C functions while main() waits: they find the front-end
// here. It lives as long as main() runs.
WebFrontEnd* page = nullptr;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int talven_key_down(int scancode, int mod, int repeat) {
    if (page == nullptr) return 0;
    return page->keyDown(static_cast<SDL_Scancode>(scancode), static_cast<SDL_Keymod>(mod),
                         repeat != 0)
               ? 1
               : 0;
}

EMSCRIPTEN_KEEPALIVE void talven_key_up(int scancode, int mod) {
    if (page != nullptr)
        page->keyUp(static_cast<SDL_Scancode>(scancode), static_cast<SDL_Keymod>(mod));
}

EMSCRIPTEN_KEEPALIVE const std::uint32_t* talven_frame(int mod) {
    return page == nullptr ? nullptr : page->frame(static_cast<SDL_Keymod>(mod));
}

EMSCRIPTEN_KEEPALIVE int talven_frame_width() {
    return page == nullptr ? 0 : page->lastFrame().width;
}

EMSCRIPTEN_KEEPALIVE int talven_frame_height() {
    return page == nullptr ? 0 : page->lastFrame().height;
}

EMSCRIPTEN_KEEPALIVE double talven_frame_aspect() {
    return page == nullptr ? 4.0 / 3.0 : page->lastFrame().displayAspect;
}

EMSCRIPTEN_KEEPALIVE void talven_mouse(int dx, int dy, int buttons) {
    if (page != nullptr) page->mouse(dx, dy, buttons);
}

}  // extern "C"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::parseHostOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "talven: %s\n", parsed.error.c_str());
        return 2;
    }
    app::HostOptions& options = parsed.options;
    options.machine.clock = platform::ClockMode::Real;
    options.machine.yield = yieldToBrowser;
    app::Engine engine(options.machine, true);
    engine.system().keys.script = options.keys;
    WebFrontEnd frontEnd(engine);
    page = &frontEnd;
    pageSpeaker = &engine.machine().speaker();
    engine.start();  // returns when the program has ended
    page = nullptr;
    pageSpeaker = nullptr;
    const int code = engine.waitForExit();
    pageExited(code, engine.failure().c_str());
    return code;
}
