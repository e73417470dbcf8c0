#include "app/sdl_frontend.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "app/pc_keys.h"
#include "app/picture_fit.h"
#include "app/speaker_audio.h"
#include "ui/keys.h"

// Last: with the X11 driver it brings Xlib's macros (None, True, Status...).
#include <SDL_syswm.h>

namespace talven::app {

namespace {

constexpr const char* kWindowTitle = "TALVEN";
// What the window leaves of the desktop's usable area for a window manager's frame and title
// bar, which SDL can tell only once the window is shown.
constexpr int kFrameRoomWidth = 32;
constexpr int kFrameRoomHeight = 64;
// How long the loop waits at most for host events before looking at the screen again, and
// how often at most a changed screen is taken and uploaded (a frame).
constexpr int kEventWaitMs = 10;
constexpr auto kFrameInterval = std::chrono::microseconds(16667);
// A held keypad key repeats once per frame after the PC's usual typematic delay, whatever the
// host's auto-repeat rate: a held arrow scrolls at the frame rate.
constexpr auto kRepeatDelay = std::chrono::milliseconds(500);
// When set, the name of a file that gets one line per frame taken ("frame MS GENERATION"), per
// keypad code pushed ("key MS CODE"), per other key code pushed ("typed MS CODE") and per
// auto-repeat of the host left unused ("hostrepeat MS SCANCODE"), milliseconds from the start:
// bench/held_arrow measures the scrolling rate from it, bench/typing_latency the time from a
// typed key to the frame that shows it.
constexpr const char* kFrameLogVariable = "TALVEN_FRAME_LOG";

using Clock = std::chrono::steady_clock;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct RendererDeleter {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
};
struct TextureDeleter {
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;

// SDL_Quit when the front-end leaves, on every path.
struct SdlSession {
    SdlSession() = default;
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    ~SdlSession() { SDL_Quit(); }
};

bool nonEmptyVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] != '\0';
}

std::optional<platform::MouseButton> pcButton(Uint8 button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return platform::MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return platform::MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return platform::MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

// Host mouse motion becomes mickeys at one mickey per pel of the virtual screen as it is shown:
// moving the host pointer across one displayed pel counts one mickey, whatever the window's
// scale. The system turns each motion read into one cursor step whose size grows with the count
// (up to 8 fine, from 16 fast), so the feel stays the same when the window is resized.
// Fractions are carried over so slow motion at a large scale still adds up.
class MickeyCounter {
public:
    // `pelsPerUnit`: virtual-screen pels per window coordinate unit, in each direction.
    void add(int dx, int dy, double pelsPerUnitX, double pelsPerUnitY, platform::Mouse& mouse) {
        restX_ += dx * pelsPerUnitX;
        restY_ += dy * pelsPerUnitY;
        const double wholeX = std::trunc(restX_);
        const double wholeY = std::trunc(restY_);
        restX_ -= wholeX;
        restY_ -= wholeY;
        if (wholeX != 0.0 || wholeY != 0.0)
            mouse.addMotion(static_cast<int>(wholeX), static_cast<int>(wholeY));
    }

private:
    double restX_ = 0.0;
    double restY_ = 0.0;
};

// The desktop's area that a window may take on `display`, less the room for its frame.
WindowSize roomOn(int display) {
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(display, &area) != 0 &&
        SDL_GetDisplayBounds(display, &area) != 0) {
        // Nothing known of the desktop: room for the VGA screen at its own size.
        area = {0, 0, 640 + kFrameRoomWidth, 480 + kFrameRoomHeight};
    }
    return {std::max(area.w - kFrameRoomWidth, 1), std::max(area.h - kFrameRoomHeight, 1)};
}

// Whether a window manager runs on the X server. Full screen on X is a request to the window
// manager (_NET_WM_STATE_FULLSCREEN); on a bare X server (Xvfb alone, say) nobody resizes the
// window, while SDL takes it for as large as the desktop and draws the picture for that size,
// so the top of it falls outside the window. A window manager that follows the Extended Window
// Manager Hints names its check window on the root window (_NET_SUPPORTING_WM_CHECK). True
// wherever the question does not arise or cannot be answered: the system's full screen is
// tried there.
bool windowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return true;
    // The Xlib SDL has loaded already; the program itself does not link it.
    void* xlib = SDL_LoadObject("libX11.so.6");
    if (xlib == nullptr) return true;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetWindowProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                      unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    const auto internAtom = reinterpret_cast<InternAtom>(SDL_LoadFunction(xlib, "XInternAtom"));
    const auto getWindowProperty =
        reinterpret_cast<GetWindowProperty>(SDL_LoadFunction(xlib, "XGetWindowProperty"));
    const auto xFree = reinterpret_cast<Free>(SDL_LoadFunction(xlib, "XFree"));
    bool runs = true;
    if (internAtom != nullptr && getWindowProperty != nullptr && xFree != nullptr) {
        Display* display = info.info.x11.display;
        // Only an atom somebody has made can name a property.
        const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        runs = check != 0 &&
               getWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                 &type, &format, &items, &left, &data) == Success &&
               type == XA_WINDOW && format == 32 && items == 1 && data != nullptr &&
               *reinterpret_cast<const Window*>(data) != 0;
        if (data != nullptr) xFree(data);
    }
    SDL_UnloadObject(xlib);
    return runs;
#else
    (void)window;
    return true;
#endif
}

class FrontEnd {
public:
    explicit FrontEnd(Engine& engine) : engine_(engine), machine_(engine.machine()) {}

    // Opens the window; false (with `error`) when SDL cannot.
    bool open(std::string& error);
    void run();

private:
    // What the window's size follows: the picture's pels and the monitor's shape.
    struct ModeShape {
        int width = 0;
        int height = 0;
        double aspect = 0.0;

        bool operator==(const ModeShape&) const = default;
    };
    // Full screen is the system's own where a window manager gives it; on a bare X server the
    // window covers the desktop itself.
    enum class Screen : std::uint8_t { Window, FullScreen, CoveringDesktop };

    void openAudio();
    WindowSize sizeForMode(const ModeShape& mode, int display) const;
    void showWindow(const ModeShape& mode);
    void followMode(const ModeShape& mode);
    void handle(const SDL_Event& event);
    void keyDown(const SDL_KeyboardEvent& key);
    void keyUp(const SDL_KeyboardEvent& key);
    void mouseMotion(const SDL_MouseMotionEvent& motion);
    void mouseButton(const SDL_MouseButtonEvent& button);
    void toggleFullScreen();
    void leaveFullScreen();
    void takeFrame();
    void draw();
    // The keypad key held down, repeated by the front-end itself.
    void holdKey(SDL_Scancode scancode, std::uint16_t code);
    void repeatHeldKey(Clock::time_point now);
    void pushKey(std::uint16_t code);
    void logLine(const char* what, std::uint64_t value);

    Engine& engine_;
    platform::Machine& machine_;
    WindowPtr window_;
    RendererPtr renderer_;
    TexturePtr texture_;
    std::unique_ptr<SpeakerAudio> audio_;
    platform::RenderedFrame frame_;
    std::uint64_t shownGeneration_ = 0;
    bool haveFrame_ = false;
    Clock::time_point lastFrame_{};
    std::optional<SDL_Scancode> held_;
    Clock::time_point heldSince_{};
    std::unique_ptr<std::FILE, FileCloser> frameLog_;
    Clock::time_point started_ = Clock::now();
    PictureRect picture_;         // in renderer output pixels
    double outputPerUnit_ = 1.0;  // renderer output pixels per window coordinate unit
    AltKeypadEntry altEntry_;
    MickeyCounter mickeys_;
    int buttonsHeld_ = 0;
    bool closePending_ = false;
    bool dirty_ = true;
    bool shown_ = false;
    ModeShape sizedFor_;  // the mode the window's size was last chosen for
    WindowSize given_;    // the size the front-end last gave the window
    Screen screen_ = Screen::Window;
    SDL_Rect windowed_{};  // the window's place before full screen, to go back to
    // The window had a size of the user's (or was maximised) before full screen.
    bool windowedByUser_ = false;
    bool windowedMaximised_ = false;
};

// Without a session bus libdbus, which SDL uses for the screensaver and input methods, forks a
// bus launcher. A fork taken while the system thread runs can leave the child hung (it inherits
// locks held by other threads) with SDL_Init waiting on it forever, and the private bus it would
// start serves nobody. While SDL starts, an absent bus therefore reads as disabled.
class NoBusLauncher {
public:
    NoBusLauncher() {
        const char* address = std::getenv(kVariable);
        if (address == nullptr || address[0] == '\0') set_ = setenv(kVariable, "disabled:", 1) == 0;
    }
    NoBusLauncher(const NoBusLauncher&) = delete;
    NoBusLauncher& operator=(const NoBusLauncher&) = delete;
    ~NoBusLauncher() {
        if (set_) unsetenv(kVariable);
    }

private:
    static constexpr const char* kVariable = "DBUS_SESSION_BUS_ADDRESS";
    bool set_ = false;
};

bool FrontEnd::open(std::string& error) {
    SDL_SetMainReady();
    NoBusLauncher noBusLauncher;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    openAudio();

    // The window stays hidden until the first frame gives it the mode's size (showWindow).
    const WindowSize size = sizeForMode({640, 480, 4.0 / 3.0}, 0);
    window_.reset(SDL_CreateWindow(kWindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   size.width, size.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
    if (!window_) {
        error = SDL_GetError();
        return false;
    }
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // Keys are translated from key events alone, as a PC BIOS does; no text input.
    SDL_StopTextInput();
    machine_.keyboard().setShiftFlags(biosShiftFlags(SDL_GetModState()));
    if (const char* logName = std::getenv(kFrameLogVariable);
        logName != nullptr && logName[0] != '\0') {
        frameLog_.reset(std::fopen(logName, "w"));
    }
    return true;
}

void FrontEnd::openAudio() {
    // Without a sound output the system runs silently; the tones it plays are lost.
    std::string error;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
    } else {
        audio_ = std::make_unique<SpeakerAudio>(machine_.speaker());
        if (!audio_->open(error)) {
            audio_.reset();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!error.empty()) std::fprintf(stderr, "talven: no sound (%s)\n", error.c_str());
}

WindowSize FrontEnd::sizeForMode(const ModeShape& mode, int display) const {
    const WindowSize room = roomOn(display < 0 ? 0 : display);
    return windowSizeFor(mode.width, mode.height, mode.aspect, room.width, room.height);
}

void FrontEnd::showWindow(const ModeShape& mode) {
    sizedFor_ = mode;
    given_ = sizeForMode(mode, SDL_GetWindowDisplayIndex(window_.get()));
    SDL_SetWindowSize(window_.get(), given_.width, given_.height);
    SDL_SetWindowPosition(window_.get(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window_.get());
    shown_ = true;
}

// A new mode resizes the window to the mode's own size as long as the window has the size the
// front-end gave it; a size of the user's (or a maximised window) stays, and the picture is
// fitted into it. In full screen the window stays so, and the size it goes back to follows the
// same rule. A window that grows or shrinks keeps its centre, within the desktop.
void FrontEnd::followMode(const ModeShape& mode) {
    sizedFor_ = mode;
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    const WindowSize wanted = sizeForMode(mode, display);
    if (screen_ != Screen::Window) {
        if (windowedByUser_) return;
        windowed_.x += (windowed_.w - wanted.width) / 2;
        windowed_.y += (windowed_.h - wanted.height) / 2;
        windowed_.w = wanted.width;
        windowed_.h = wanted.height;
        given_ = wanted;
        return;
    }
    WindowSize now;
    SDL_GetWindowSize(window_.get(), &now.width, &now.height);
    if ((SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_MAXIMIZED) != 0 || now != given_) return;
    int x = 0;
    int y = 0;
    SDL_GetWindowPosition(window_.get(), &x, &y);
    x += (now.width - wanted.width) / 2;
    y += (now.height - wanted.height) / 2;
    SDL_Rect area{};
    if (SDL_GetDisplayUsableBounds(display < 0 ? 0 : display, &area) == 0) {
        int top = 0;
        int left = 0;
        if (SDL_GetWindowBordersSize(window_.get(), &top, &left, nullptr, nullptr) != 0) {
            top = 0;
            left = 0;
        }
        x = std::max(std::min(x, area.x + area.w - wanted.width), area.x + left);
        y = std::max(std::min(y, area.y + area.h - wanted.height), area.y + top);
    }
    SDL_SetWindowSize(window_.get(), wanted.width, wanted.height);
    SDL_SetWindowPosition(window_.get(), x, y);
    given_ = wanted;
    dirty_ = true;
}

void FrontEnd::run() {
    while (!engine_.finished()) {
        // Events are waited for until the next frame is due, so that frames keep their pace.
        const auto untilFrame = std::chrono::ceil<std::chrono::milliseconds>(
            lastFrame_ + kFrameInterval - Clock::now());
        const int waitMs = std::clamp(static_cast<int>(untilFrame.count()), 0, kEventWaitMs);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, waitMs) != 0) {
            handle(event);
            while (SDL_PollEvent(&event) != 0) handle(event);
        }
        // Alt-Q waits for room in the BIOS buffer rather than being lost like a typed key.
        if (closePending_ && machine_.keyboard().push(keycode::kAltQ)) closePending_ = false;
        const auto now = Clock::now();
        if (now - lastFrame_ >= kFrameInterval) {
            // Frames keep to the interval's cadence: a late wake-up does not put the later ones
            // back. After a stall (a long command) the cadence starts again from now.
            lastFrame_ += kFrameInterval;
            if (now - lastFrame_ >= kFrameInterval) lastFrame_ = now;
            if (!haveFrame_ || machine_.video().generation() != shownGeneration_) takeFrame();
            // The next step of a held key, to be drawn by the next frame.
            repeatHeldKey(now);
        }
        if (dirty_) draw();
    }
}

void FrontEnd::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            // The close button (or a termination signal): leave through the system's own exit.
            closePending_ = true;
            break;
        case SDL_KEYDOWN:
            keyDown(event.key);
            break;
        case SDL_KEYUP:
            keyUp(event.key);
            break;
        case SDL_MOUSEMOTION:
            mouseMotion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            mouseButton(event.button);
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                machine_.keyboard().setShiftFlags(biosShiftFlags(SDL_GetModState()));
                // Its key up goes to another window.
                held_.reset();
            }
            dirty_ = true;
            break;
        case SDL_RENDER_DEVICE_RESET:
            // The textures went with the device: make a new one from a fresh frame.
            texture_.reset();
            haveFrame_ = false;
            dirty_ = true;
            break;
        default:
            // Text input and everything else is not the PC's business.
            break;
    }
}

void FrontEnd::keyDown(const SDL_KeyboardEvent& key) {
    const SDL_Scancode scancode = key.keysym.scancode;
    const auto mod = static_cast<SDL_Keymod>(key.keysym.mod);
    platform::Keyboard& keyboard = machine_.keyboard();
    keyboard.setShiftFlags(biosShiftFlags(mod));
    if (scancode == SDL_SCANCODE_F11) {
        // The host's own key: it never reaches the PC.
        if (key.repeat == 0) toggleFullScreen();
        return;
    }
    if (isCtrlBreak(scancode, mod)) {
        if (key.repeat == 0) machine_.pressCtrlBreak();
        return;
    }
    if (altEntry_.keyDown(scancode, mod)) {
        held_.reset();
        return;
    }
    // The host's repeats of a held keypad key are not used: the front-end repeats it itself.
    if (key.repeat != 0 && held_ == scancode) {
        logLine("hostrepeat", scancode);
        return;
    }
    const auto code = biosKeyCode(scancode, mod);
    if (!code) return;
    // Repeats of other held keys arrive as further key downs and go in as further codes. A key
    // that finds the buffer full is lost, as on a PC.
    if (key.repeat == 0 && isKeypadCode(*code)) {
        holdKey(scancode, *code);
    } else {
        // As on a PC, only the key pressed last repeats.
        held_.reset();
        logLine("typed", *code);
        keyboard.push(*code);
    }
}

void FrontEnd::holdKey(SDL_Scancode scancode, std::uint16_t code) {
    held_ = scancode;
    heldSince_ = Clock::now();
    pushKey(code);
}

void FrontEnd::repeatHeldKey(Clock::time_point now) {
    if (!held_ || now - heldSince_ < kRepeatDelay) return;
    // The code with the shift keys as they are now (Shift with an arrow, say, pressed later).
    const auto code = biosKeyCode(*held_, SDL_GetModState());
    if (code && isKeypadCode(*code)) pushKey(*code);
}

void FrontEnd::pushKey(std::uint16_t code) {
    logLine("key", code);
    machine_.keyboard().push(code);
}

void FrontEnd::logLine(const char* what, std::uint64_t value) {
    if (!frameLog_) return;
    const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
    std::fprintf(frameLog_.get(), "%s %.3f %llu\n", what, ms,
                 static_cast<unsigned long long>(value));
}

void FrontEnd::keyUp(const SDL_KeyboardEvent& key) {
    const auto mod = static_cast<SDL_Keymod>(key.keysym.mod);
    if (held_ == key.keysym.scancode) held_.reset();
    machine_.keyboard().setShiftFlags(biosShiftFlags(mod));
    if (const auto code = altEntry_.keyUp(key.keysym.scancode, mod)) {
        machine_.keyboard().push(*code);
    }
}

void FrontEnd::mouseMotion(const SDL_MouseMotionEvent& motion) {
    if (!haveFrame_ || picture_.width <= 0 || picture_.height <= 0) return;
    const double perUnitX = outputPerUnit_ * frame_.width / picture_.width;
    const double perUnitY = outputPerUnit_ * frame_.height / picture_.height;
    mickeys_.add(motion.xrel, motion.yrel, perUnitX, perUnitY, machine_.mouse());
}

void FrontEnd::mouseButton(const SDL_MouseButtonEvent& button) {
    const auto pc = pcButton(button.button);
    if (!pc) return;
    if (button.type == SDL_MOUSEBUTTONDOWN) {
        machine_.mouse().press(*pc);
        // While a button is held the window keeps the mouse, so a drag may leave it.
        if (buttonsHeld_++ == 0) SDL_CaptureMouse(SDL_TRUE);
    } else if (buttonsHeld_ > 0 && --buttonsHeld_ == 0) {
        SDL_CaptureMouse(SDL_FALSE);
    }
}

void FrontEnd::toggleFullScreen() {
    dirty_ = true;
    if (screen_ != Screen::Window) {
        leaveFullScreen();
        return;
    }
    SDL_Window* window = window_.get();
    SDL_GetWindowPosition(window, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window, &windowed_.w, &windowed_.h);
    windowedMaximised_ = (SDL_GetWindowFlags(window) & SDL_WINDOW_MAXIMIZED) != 0;
    windowedByUser_ = windowedMaximised_ || WindowSize{windowed_.w, windowed_.h} != given_;
    if (windowManagerRuns(window)) {
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0)
            screen_ = Screen::FullScreen;
        return;
    }
    SDL_Rect desktop{};
    if (SDL_GetDisplayBounds(std::max(SDL_GetWindowDisplayIndex(window), 0), &desktop) != 0) return;
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, desktop.x, desktop.y);
    SDL_SetWindowSize(window, desktop.w, desktop.h);
    SDL_RaiseWindow(window);
    screen_ = Screen::CoveringDesktop;
}

void FrontEnd::leaveFullScreen() {
    SDL_Window* window = window_.get();
    if (screen_ == Screen::FullScreen) {
        SDL_SetWindowFullscreen(window, 0);
    } else {
        SDL_SetWindowBordered(window, SDL_TRUE);
    }
    screen_ = Screen::Window;
    // A window manager puts a maximised window back itself.
    if (windowedMaximised_) return;
    // SDL keeps the desktop's size for a window that no window manager gave back its own
    // (it would draw for that size), so the window's size and place are set again.
    SDL_SetWindowSize(window, windowed_.w, windowed_.h);
    SDL_SetWindowPosition(window, windowed_.x, windowed_.y);
}

void FrontEnd::takeFrame() {
    // The generation first: a change made while rendering is picked up next time.
    shownGeneration_ = machine_.video().generation();
    frame_ = machine_.video().render();
    // The window sounds the speaker from its present frequency; the record of tones that
    // headless runs read would only grow for the whole session here.
    machine_.speaker().takeEvents();
    logLine("frame", shownGeneration_);
    haveFrame_ = true;
    dirty_ = true;
    const bool valid =
        frame_.width > 0 && frame_.height > 0 &&
        frame_.pixels.size() == static_cast<std::size_t>(frame_.width) * frame_.height;
    if (!valid) {
        texture_.reset();
        return;
    }
    const ModeShape mode{frame_.width, frame_.height, frame_.displayAspect};
    if (!shown_) {
        showWindow(mode);
    } else if (mode != sizedFor_) {
        followMode(mode);
    }
    int textureWidth = 0;
    int textureHeight = 0;
    if (texture_) SDL_QueryTexture(texture_.get(), nullptr, nullptr, &textureWidth, &textureHeight);
    if (!texture_ || textureWidth != frame_.width || textureHeight != frame_.height) {
        // 0x00RRGGBB words are ARGB8888 with the alpha ignored (no blending).
        texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                         SDL_TEXTUREACCESS_STREAMING, frame_.width, frame_.height));
        if (!texture_) return;
        SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    }
    SDL_UpdateTexture(texture_.get(), nullptr, frame_.pixels.data(), frame_.width * 4);
}

void FrontEnd::draw() {
    dirty_ = false;
    int outputWidth = 0;
    int outputHeight = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &outputWidth, &outputHeight);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GetWindowSize(window_.get(), &windowWidth, &windowHeight);
    outputPerUnit_ = windowWidth > 0 ? static_cast<double>(outputWidth) / windowWidth : 1.0;

    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, 255);
    SDL_RenderClear(renderer_.get());
    if (texture_) {
        picture_ = fitPicture(frame_.width, frame_.height, frame_.displayAspect, outputWidth,
                              outputHeight);
        const SDL_Rect target{picture_.x, picture_.y, picture_.width, picture_.height};
        SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, &target);
    } else {
        picture_ = {};
    }
    SDL_RenderPresent(renderer_.get());
}

}  // namespace

WindowSize windowSizeFor(int frameWidth, int frameHeight, double displayAspect, int roomWidth,
                         int roomHeight) {
    if (frameWidth <= 0 || frameHeight <= 0 || roomWidth <= 0 || roomHeight <= 0) return {};
    const double aspect =
        displayAspect > 0.0 ? displayAspect : static_cast<double>(frameWidth) / frameHeight;
    WindowSize best;
    for (int scale = 1; scale * frameWidth <= roomWidth; ++scale) {
        const int width = scale * frameWidth;
        const auto height = static_cast<int>(std::lround(width / aspect));
        if (height > roomHeight) break;
        best = {width, height};
    }
    if (best.width == 0) {
        const PictureRect fit = fitPicture(frameWidth, frameHeight, aspect, roomWidth, roomHeight);
        best = {fit.width, fit.height};
    }
    return best;
}

bool displayAvailable() {
    return nonEmptyVariable("DISPLAY") || nonEmptyVariable("WAYLAND_DISPLAY");
}

int runSdlFrontEnd(Engine& engine) {
    SdlSession session;
    FrontEnd frontEnd(engine);
    std::string error;
    // SDL starts before the system thread does: SDL may fork helpers while it initialises.
    if (!frontEnd.open(error)) {
        std::fprintf(stderr, "talven: cannot open a window: %s (--headless runs without one)\n",
                     error.c_str());
        return 1;
    }
    engine.start();
    frontEnd.run();
    return engine.waitForExit();
}

}  // namespace talven::app
