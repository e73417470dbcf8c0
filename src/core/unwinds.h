#pragma once
// The ways a command is abandoned. Each is thrown from any depth and caught at the frame the
// menu loop recorded for it; nothing in between gets a chance to clean up except by RAII.

namespace talven {

// Leave the menu level the running command belongs to.
struct EndCommand {};
// Discard everything and continue in view mode.
struct AbortToView {};
// Continue as if the running command had returned normally.
struct ResumeMenu {};
// Reset to the view-mode base and run the root menu afresh.
struct EnterRootMenu {};
// Ctrl-Break: blop and restart at the root menu.
struct BreakRestart {};

[[noreturn]] inline void endCommand() {
    throw EndCommand{};
}
[[noreturn]] inline void abortToView() {
    throw AbortToView{};
}
[[noreturn]] inline void resumeMenu() {
    throw ResumeMenu{};
}
[[noreturn]] inline void enterRootMenu() {
    throw EnterRootMenu{};
}

}  // namespace talven
