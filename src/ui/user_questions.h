#pragma once
// The layers below the user interface (the file layer, the codecs) ask the user through
// callbacks in their records; this installs the user interface's answers into a system.

namespace talven {

struct System;

// The overwrite question of the file layer; the keyboard poll of transfers (Esc stops, C shows
// what has been read) and the questions of the readers.
void installUserQuestions(System& system);

}  // namespace talven
