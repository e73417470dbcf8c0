#pragma once
// The help viewer (F1 from the menus, view mode, range setting and the page prompt) and the
// VERSION command.

namespace talven {

struct System;

// The viewer's topics; each caller opens the viewer on its own.
enum HelpTopic : int {
    kHelpViewMode = 0,      // CURS: view mode keys
    kHelpRange = 1,         // RANG: range setting
    kHelpMenus = 2,         // MENU: the menus
    kHelpFileNames = 3,     // FILE: file names, also from the page prompt
    kHelpQuit = 4,          // QUIT: Enter on it leaves the viewer
    kHelpFunctionKeys = 5,  // KEYS: the function keys
};

// Runs the viewer on `topic` until the user leaves it with Esc, q or Q (or Enter on QUIT). It
// draws with font 1 and gives the current font back, then redraws the page window; the caller
// redisplays what it was showing.
void showHelp(System& system, int topic);

// F1 in view mode: the viewer on the view-mode keys.
void showViewModeHelp(System& system);

// VERSION: the version panel below the menu; the menu level is shown again with the panel
// still visible until the next redraw.
void versionCommand(System& system);

}  // namespace talven
