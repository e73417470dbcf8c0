#pragma once
// The handlers of the alteration list, in the order the list shows them: entry i of the list
// (names and descriptions in the list picker's table) runs handler i.

#include <array>

#include "alter/row_engine.h"
#include "ui/list_picker.h"

namespace talven {

struct System;

// One entry of the list: runs the operation, range selection included. Escaped when the
// user left the range selection with Esc, which closes the list.
using AlterHandler = AlterEnd (*)(System&);

extern const std::array<AlterHandler, kImageAlterationEntryCount> kAlterationHandlers;

}  // namespace talven
