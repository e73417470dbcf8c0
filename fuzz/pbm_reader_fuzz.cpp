// The PBM reader of talven-convert and --load: any file must be refused with one line or give
// at most its rows, each with its pad pels clear, without an access outside a buffer.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/host_picture_run.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace talven::test;
    const HostReadOutcome outcome = readHostPicture(HostFormat::Pbm, {data, size});
    if (!outcome.fault.empty()) {
        std::fprintf(stderr, "PBM reader: %s\n", outcome.fault.c_str());
        std::abort();
    }
    return 0;
}
