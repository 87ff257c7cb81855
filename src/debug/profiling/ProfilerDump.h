#pragma once

#include "debug/profiling/Profiler.h"

#include <cstdint>
#include <string>
#include <vector>

// The text form of the profile that -profiledump writes: totals, averages and one row per
// (kind, id) over the whole tree, the heaviest first.

struct ProfileDumpInput {
    const std::string& path;
    const std::string& gameFilePath;
    const std::vector<ProfilerEntry>& entries;
    int32_t frameCount;
    int64_t frameTimeTotal;  // microseconds
    int64_t stepTotal;       // microseconds
    int32_t builtinCount;    // table sizes when profiling started
    int32_t codeCount;
};

// Where a dump named on the command line goes: a bare file name into the save area, any other path
// as given. Empty when the save area refuses the name.
std::string ProfileDump_ResolvePath(const char* name);

// The whole text of the dump.
std::string ProfileDump_Text(const ProfileDumpInput& input);

// Rewrites the dump file: the text goes to a file beside it that then replaces it, so that a
// reader never sees half a profile. A failure is named on the debug console.
void ProfileDump_Write(const ProfileDumpInput& input);
