#pragma once
// The alteration list of IMAGE: one table whose rows hold each operation's name as the list
// shows it, its help line and its handler, in the order the list shows them.

#include <string_view>

#include "alter/row_engine.h"
#include "ui/list_picker.h"

namespace talven {

struct System;

// One entry of the list: runs the operation, range selection included. Escaped when the
// user left the range selection with Esc, which closes the list.
using AlterHandler = AlterEnd (*)(System&);

struct Alteration {
    std::string_view name;         // at most 9 characters
    std::string_view description;  // the help line
    AlterHandler run = nullptr;
};

// The list as the picker shows it.
const PickList& alterationList();

// The handler of entry `entry` of the list; nullptr for an entry outside it.
AlterHandler alterationHandler(int entry);

}  // namespace talven
