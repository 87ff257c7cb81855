/*
 * Builds an argument vector from a program and a command-line text, spawns the child and, when
 * asked, polls until it has ended. The program path serves both as the file to start and as the
 * vector's first entry. The result tells only whether the child started, not how it ended.
 */
#include "core/startup/ProcessStart.h"

#include "core/frame/Window.h"
#include "core/startup/CommandLine.h"
#include "core/startup/Runner.h"
#include "data/files/SystemFolders.h"
#include "platform/ProcessSpawn.h"
#include "platform/threads/Sleep.h"
#include "runtime/diagnostics/Console.h"

#include <string>
#include <vector>

namespace {

constexpr int64_t kWaitPollMicroseconds = 50000;

// The program's own name, then each token of the arguments.
std::vector<std::string> ArgumentVector(const std::string& program, const char* arguments) {
    // Program "/bin/x" with the text a "b c" gives three entries: /bin/x, a and b c.
    std::vector<std::string> vector{program};
    for (std::string& token : CommandLine_Split(arguments)) vector.push_back(std::move(token));
    return vector;
}

}  // namespace

bool Platform_StartProcess(const char* program, const char* arguments, const char* workingDirectory, bool wait) {
    std::string path = program ? program : "";
    std::string folder = workingDirectory ? workingDirectory : "";
    if (path.empty()) {
        path = Run_GetExecutablePath();
        if (path.empty()) return false;
        folder = File_GetCurrentDirectory() + folder;
        g_DebugConsole->Output("Setting workingdir to %s\n", folder.c_str());
    }
    int process = 0;
    const int error = platform::ProcessSpawn_Start(path, ArgumentVector(path, arguments ? arguments : ""), folder, &process);
    if (error != 0) {
        g_DebugConsole->Output("CreateProcess() failed with error code: 0x%x\n", unsigned(error));
        return false;
    }
    // Without wait the child is not polled even once. Pumping messages between the sleeps keeps
    // the runner's window responsive.
    while (wait && !platform::ProcessSpawn_HasEnded(process)) {
        Run_PumpMessages();
        platform::Sleep_Microseconds(kWaitPollMicroseconds);
    }
    return true;
}
