#include "platform/UrlLauncher.h"

#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

extern char** environ;

namespace platform {

namespace {

constexpr char kLauncher[] = "xdg-open";

// Whether an executable of that name lies in one of PATH's folders.
bool FoundOnPath(const char* program) {
    const char* path = std::getenv("PATH");
    if (!path) return false;
    const std::string folders = path;
    size_t start = 0;
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        // An empty entry is the current folder, as the shell reads PATH.
        const std::string folder = end > start ? folders.substr(start, end - start) : ".";
        if (access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

// Waits for one opener on a thread of its own, so that it leaves no zombie behind and the caller
// never waits.
void* ReapChild(void* argument) {
    const pid_t child = pid_t(reinterpret_cast<intptr_t>(argument));
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    return nullptr;
}

void ReapInBackground(pid_t child) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    // Without a thread the child stays a zombie until the process ends; that is all it costs.
    pthread_create(&thread, &attributes, ReapChild, reinterpret_cast<void*>(intptr_t(child)));
    pthread_attr_destroy(&attributes);
}

}  // namespace

UrlLaunchResult UrlLauncher_Open(const char* url) {
    if (!FoundOnPath(kLauncher)) return UrlLaunchResult::NoLauncher;
    std::string program = kLauncher, argument = url ? url : "";
    char* const arguments[] = {program.data(), argument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, kLauncher, nullptr, nullptr, arguments, environ) != 0) return UrlLaunchResult::StartFailed;
    ReapInBackground(child);
    return UrlLaunchResult::Started;
}

}  // namespace platform
