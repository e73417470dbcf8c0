#pragma once
// The list pickers' shared state and the help viewer's.

namespace talven {

struct PickerState {};

}  // namespace talven
