#pragma once
// The page as a PBM file: rowBytes × 8 pels wide, pageRows rows. A set page bit is a white
// pel, which PBM writes as 0.

#include <filesystem>
#include <string>

namespace talven {
struct System;
}

namespace talven::app {

// Runs on the system thread (it maps page bands). False with a reason on failure.
bool writePagePbm(System& system, const std::filesystem::path& path, std::string& error);

}  // namespace talven::app
