/*
 * Turns the entry picked from the list into a call of its handler; an entry with no handler just
 * shows the list again.
 */
#include "alter/image_command.h"

#include "alter/alteration_list.h"
#include "ui/list_picker.h"

namespace talven {

void imageCommand(System& system) {
    pickFromList(system, alterationList(), [](System& s, int entry) -> AfterPick {
        const AlterHandler handler = alterationHandler(entry);
        if (handler == nullptr) return AfterPick::ShowAgain;
        return handler(s) == AlterEnd::Escaped ? AfterPick::Leave : AfterPick::ShowAgain;
    });
}

}  // namespace talven
