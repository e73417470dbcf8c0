// The PNG reader of talven-convert and --load, libpng beneath it: any file must be refused with
// one line or give at most its rows, each with its pad pels clear, without an access outside a
// buffer. Chunk checksums are made right first (see host_picture_run.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/host_picture_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven::test;
    const HostReadOutcome outcome = readHostPicture(HostFormat::Png, {data, size});
    if (!outcome.fault.empty()) {
        std::fprintf(stderr, "PNG reader: %s\n", outcome.fault.c_str());
        std::abort();
    }
    return 0;
}
