#include "platform/ProcessSpawn.h"

#include <cerrno>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

// The standard input, output and error streams stay; everything above them is closed.
constexpr int kFirstPrivateFile = 3;

}  // namespace

int ProcessSpawn_Start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
                       int* process) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    int error = posix_spawn_file_actions_init(&actions);
    if (error != 0) return error;
    error = posix_spawn_file_actions_addclosefrom_np(&actions, kFirstPrivateFile);
    if (error == 0 && !folder.empty()) error = posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t started = 0;
    if (error == 0) error = posix_spawnp(&started, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error == 0) *process = int(started);
    return error;
}

bool ProcessSpawn_HasEnded(int process) {
    int status = 0;
    pid_t answered;
    do {
        answered = waitpid(pid_t(process), &status, WNOHANG);
    } while (answered < 0 && errno == EINTR);
    // A process that is no child of ours (any more) has nothing left to wait for.
    return answered != 0;
}

}  // namespace platform
