#include "platform/video/DecoderProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/video/VideoProtocol.h"

extern char** environ;

namespace platform::video {

namespace {

// How long a decoder that does not leave after its socket closed gets before it is killed.
constexpr int kLeaveChecks = 200;
constexpr useconds_t kLeaveCheckInterval = 10000;

std::string ExecutableFolder() {
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return "";
    std::string text(path.data(), size_t(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? "" : text.substr(0, slash + 1);
}

}  // namespace

std::string DecoderProcess_ProgramPath() {
    const char* named = std::getenv("RUNNER_VIDEO_DECODER");
    if (named != nullptr && named[0] != '\0') return named;
    return ExecutableFolder() + "video_decoder";
}

int DecoderProcess_Start(const std::string& program, int inputFile, uint32_t sampleRate, uint32_t channels,
                         DecoderProcess* decoder) {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return errno;
    std::string rate = std::to_string(sampleRate), count = std::to_string(channels);
    std::vector<char*> argv = {const_cast<char*>("video_decoder"), rate.data(), count.data(), nullptr};

    // Both sources are first moved above the child's fixed numbers, so that placing one cannot
    // overwrite the other.
    int input = fcntl(inputFile, F_DUPFD_CLOEXEC, kSocket + 1);
    int peer = fcntl(pair[1], F_DUPFD_CLOEXEC, kSocket + 1);
    close(pair[1]);
    posix_spawn_file_actions_t actions;
    int error = input < 0 || peer < 0 ? EMFILE : posix_spawn_file_actions_init(&actions);
    if (error == 0) {
        // dup2 clears close-on-exec on the copies; every other descriptor of ours stays behind.
        error = posix_spawn_file_actions_adddup2(&actions, input, kInputFile);
        if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, peer, kSocket);
        if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, kSocket + 1);
        pid_t started = 0;
        if (error == 0) error = posix_spawn(&started, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error == 0) decoder->process = int(started);
    }
    if (input >= 0) close(input);
    if (peer >= 0) close(peer);
    if (error != 0) {
        close(pair[0]);
        return error;
    }
    decoder->socket = pair[0];
    return 0;
}

void DecoderProcess_Finish(DecoderProcess* decoder) {
    if (decoder->socket >= 0) close(decoder->socket);
    decoder->socket = -1;
    if (decoder->process <= 0) return;
    pid_t process = pid_t(decoder->process);
    decoder->process = -1;
    int status = 0;
    for (int check = 0; check < kLeaveChecks; ++check) {
        pid_t answered = waitpid(process, &status, WNOHANG);
        if (answered == process || (answered < 0 && errno != EINTR)) return;
        usleep(kLeaveCheckInterval);
    }
    kill(process, SIGKILL);
    while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace platform::video
