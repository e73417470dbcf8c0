#include "alter/image_command.h"

#include <cstddef>

#include "alter/alteration_list.h"
#include "ui/list_picker.h"

namespace talven {

void imageCommand(System& system) {
    pickFromList(
        system, pickList(ListKind::ImageAlteration), [](System& s, int entry) -> AfterPick {
            if (entry < 0 || entry >= kImageAlterationEntryCount) return AfterPick::ShowAgain;
            const AlterHandler handler = kAlterationHandlers[static_cast<std::size_t>(entry)];
            return handler(s) == AlterEnd::Escaped ? AfterPick::Leave : AfterPick::ShowAgain;
        });
}

}  // namespace talven
