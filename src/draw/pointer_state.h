#pragma once
// The pointer, its hand images and the range being selected.

namespace talven {

struct PointerState {};

}  // namespace talven
