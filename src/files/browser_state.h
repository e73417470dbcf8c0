#pragma once
// The directory list's state.

namespace talven {

struct BrowserState {};

}  // namespace talven
