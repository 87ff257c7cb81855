/*
 * Keeps one heap copy of the game file's folder, which the getter lends out and setting or
 * clearing frees, so a pointer obtained earlier dies with either call.
 */
#include "runtime/code/WorkingDirectory.h"

#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>

namespace {
char* s_workingDirectory = nullptr;

constexpr char kRule[] = "#########################################################################\n";
// 73 rule characters, then the newline and the terminator.
static_assert(sizeof kRule == 73 + 2);
}  // namespace

const char* Runner_GetWorkingDirectory() { return s_workingDirectory ? s_workingDirectory : ""; }

void Runner_ClearWorkingDirectory() {
    MemoryManager_Free(s_workingDirectory);
    s_workingDirectory = nullptr;
}

void Runner_SetWorkingDirectory(const char* gameFilePath) {
    const char* separator = std::strrchr(gameFilePath, '/');
    if (!separator) separator = std::strrchr(gameFilePath, '\\');
    // Counts the separator itself: "games/a/data.win" gives 8, "games/a/". Without a separator it
    // is 0, leaving an empty string.
    const size_t length = separator ? static_cast<size_t>(separator - gameFilePath) + 1 : 0;

    // The old folder goes before the copy, so gameFilePath must not point into it.
    MemoryManager_Free(s_workingDirectory);
    s_workingDirectory = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(s_workingDirectory, gameFilePath, length);
    s_workingDirectory[length] = '\0';

    StartupLog->Output("%s", kRule);
    StartupLog->Output("####!!!!$$$$$$ pwd - %s\n", s_workingDirectory);
    StartupLog->Output("%s", kRule);
}
