#pragma once
// Start-up's carving of conventional memory, for start-up itself and for every host that runs
// the system without it (the converter, the benchmarks, the fuzz targets): the program keeps its
// image and its stack, then takes the 56 KB work area (the LZW hash area, then the I/O buffer)
// and the 32 KB page blocks from DOS, in that order, so that each host lays memory out as
// start-up does and fails where start-up would.

#include <cstdint>

#include "core/page_store.h"
#include "core/startup_state.h"
#include "platform/dos.h"

namespace talven {

// Shrinks the program's own block to its image and an 8 KB stack, giving the rest of
// conventional memory back to DOS. False when DOS refuses.
bool keepProgramImage(platform::Dos& dos);

// Allocates the work area and points `start.lzwArea` and `start.ioBuffer` into it. False, with
// both left as they were, when DOS has no block of 56 KB.
bool takeWorkArea(platform::Dos& dos, StartupState& start);

// Allocates up to `most` 32 KB blocks (at most kMaxBlocks in all) and adds them to the page as
// conventional bands; stops at the first that DOS cannot give. Returns the page's block count.
int takePageBlocks(platform::Dos& dos, PageStore& page, int most = kMaxBlocks);

}  // namespace talven
