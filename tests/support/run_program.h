#pragma once
// Runs a program of ours as a child process and collects what it printed.

#include <chrono>
#include <string>
#include <vector>

namespace talven::test {

struct ProgramResult {
    int exitCode = -1;  // -1 when it did not end in time (it is killed) or could not start
    std::string out;
    std::string err;
};

ProgramResult runProgram(const std::vector<std::string>& argv,
                         const std::vector<std::string>& extraEnvironment = {},
                         std::chrono::seconds timeout = std::chrono::seconds(60));

}  // namespace talven::test
