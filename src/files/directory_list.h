#pragma once
// The directory browser: the one screen every command gets a file name from. A framed panel
// lists the entries of the working directory that match a pattern, ten at a time, in the
// order the directory search gives them; the user moves a highlight, picks a file, steps into
// a subdirectory, deletes a file, or edits the path line to change drive, directory or pattern
// or to type a new name. Changes of the working drive and directory stay for later commands.
//
// Paths live in fileSpec (63 characters) and the working directory in workDir; a directory
// whose path would not fit is not entered, and a typed path whose directory or pattern would
// not fit is refused (a blop, and the path line is edited again). The path line is 45 cells
// wide, or as wide as a longer path, so a path is always shown and edited whole.

#include <cstdint>
#include <string_view>

#include "files/browser_state.h"

namespace talven {

struct System;

enum class BrowserExit : std::uint8_t { Esc, Enter };

// Shows the browser on `pattern` (the name part, at most 32 characters) in the working
// directory. Enter leaves the full path of the chosen or typed file in fileSpec. A typed name
// that matches nothing is returned at once in write mode (a new file); in read mode the path
// line is edited again, unless the name has no extension and exists with the extension of
// `pattern` ("B" when B.PCC exists and the pattern is "*.PC?"): then it is returned as typed,
// for name entry to add the extension.
BrowserExit dirBrowser(System& system, std::string_view pattern, BrowserMode mode);

// Name entry of the file commands, for the format whose default extension is `tag` (three
// letters): the browser on "*." and the tag (in read mode a final "X" of the pattern becomes
// "?", so PCX lists PCC files too), the tag appended to a name typed without a ".", and the
// file opened (read mode; a PCX name typed without extension is tried as PCC next) or created
// for a safe save with createFileForSave (write mode: the writer ends with commitSave or
// abandonSave). Bad names and files that cannot be opened are reported and the name is asked
// for again. True with the file open and its full path in fileSpec; false when the user left
// with Esc.
bool pickFileName(System& system, std::string_view tag, BrowserMode mode);

// LIST: the browser on "*.*" in read mode.
void listCommand(System& system);

}  // namespace talven
