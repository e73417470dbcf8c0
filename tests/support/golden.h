#pragma once
// Comparing a rendered screen with a golden picture in tests/data/golden. Set
// TALVEN_UPDATE_GOLDEN=1 to write the pictures anew (and look at them before keeping them).

#include <gtest/gtest.h>

#include <string>

#include "platform/video_card.h"

namespace talven::test {

// Succeeds when `frame` equals the golden picture `name`; otherwise says how many pels
// differ, where the first is, and writes this run's picture beside the build.
testing::AssertionResult matchesGolden(const platform::RenderedFrame& frame,
                                       const std::string& name);

}  // namespace talven::test
