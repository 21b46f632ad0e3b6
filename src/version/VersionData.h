#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace version {

// What the build fixes about the program: the four file-version numbers, the string table
// of the version resource and the build environment. On Windows the same data also goes
// into the executable's version resource.
struct BuildVersionData {
    std::array<std::uint16_t, 4> fileVersion{};  // major, minor, revision, build
    std::vector<std::pair<const char*, const char*>> strings;
    const char* toolkit = "";       // e.g. "Qt 6.4.2"
    const char* compiler = "";      // e.g. "GNU 12.2.0"
    const char* compileDate = "";   // yyyy/mm/dd
    const char* compileTime = "";   // hh:mm:ss
    const char* targetCpu = "";     // e.g. "x86_64"
};

const BuildVersionData& buildVersionData();

} // namespace version
