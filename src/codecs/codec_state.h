#pragma once
// The codec contract's records: the header buffer, the transfer window, the file's rows and bytes per row, the format registry's remembered positions.

namespace talven {

struct CodecState {};

}  // namespace talven
