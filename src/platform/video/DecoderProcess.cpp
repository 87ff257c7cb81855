/*
 * Launches the decoder as a child process joined to the runner by a socket pair, and pairs that
 * socket with an event counter so that a wait can be cut short. Start fills a DecoderProcess, and
 * the other calls work on its three numbers, where a negative one means there is nothing to act
 * on. Interrupt and EndCommands only shut traffic down, Kill ends the process, and Finish closes
 * both descriptors and then kills whatever still runs.
 */
#include "platform/video/DecoderProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/video/VideoProtocol.h"

extern char** environ;

namespace platform::video {

namespace {

std::string ExecutableFolder() {
    std::vector<char> path(4096);
    ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
    if (length <= 0) return "";
    // readlink writes no terminator, so the returned length decides where the text ends.
    std::string text(path.data(), size_t(length));
    size_t slash = text.rfind('/');
    // The slash stays on, so "/opt/app/runner" gives "/opt/app/" and a file name can be appended
    // directly.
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
        // The actions run in order, so this comes after both dup2 calls: their sources sit at 5 or
        // above and are closed here.
        if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, kSocket + 1);
        pid_t started = 0;
        if (error == 0) error = posix_spawn(&started, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (error == 0) decoder->process = int(started);
    }
    if (input >= 0) close(input);
    // With a copy of the child's end left open here, the decoder's exit would never show as the
    // end of the stream on pair[0].
    if (peer >= 0) close(peer);
    if (error != 0) {
        close(pair[0]);
        return error;
    }
    decoder->socket = pair[0];
    decoder->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (decoder->wake < 0) {
        // The child already runs at this point, so Finish has to kill and reap it; errno is saved
        // first because those calls may overwrite it.
        error = errno;
        DecoderProcess_Finish(decoder);
    }
    return error;
}

DecoderWait DecoderProcess_Wait(DecoderProcess* decoder, int milliseconds) {
    pollfd entries[2] = {{decoder->socket, POLLIN, 0}, {decoder->wake, POLLIN, 0}};
    int ready = poll(entries, 2, milliseconds);
    while (ready < 0 && errno == EINTR) ready = poll(entries, 2, milliseconds);
    // A wake goes before socket data when both are ready; the data stays queued for the next wait.
    if (entries[1].revents != 0) {
        eventfd_t count = 0;
        // Reading resets the counter to zero, so several wakes before one wait count as one.
        eventfd_read(decoder->wake, &count);
        return DecoderWait::Woken;
    }
    // A failed poll counts as something to read: the read that follows finds out what.
    return ready == 0 ? DecoderWait::Late : DecoderWait::Readable;
}

void DecoderProcess_Wake(DecoderProcess* decoder) {
    if (decoder->wake >= 0) eventfd_write(decoder->wake, 1);
}

void DecoderProcess_EndCommands(DecoderProcess* decoder) {
    // Only the sending half closes, so messages the decoder has already sent can still be read.
    if (decoder->socket >= 0) shutdown(decoder->socket, SHUT_WR);
}

void DecoderProcess_Interrupt(DecoderProcess* decoder) {
    if (decoder->socket >= 0) shutdown(decoder->socket, SHUT_RDWR);
}

void DecoderProcess_Kill(DecoderProcess* decoder) {
    if (decoder->process <= 0) return;
    pid_t process = pid_t(decoder->process);
    // Cleared before the signal, so a second call returns early and cannot hit a process that has
    // since been given the same id.
    decoder->process = -1;
    kill(process, SIGKILL);
    int status = 0;
    while (waitpid(process, &status, 0) < 0 && errno == EINTR) {
    }
}

void DecoderProcess_Finish(DecoderProcess* decoder) {
    if (decoder->socket >= 0) close(decoder->socket);
    if (decoder->wake >= 0) close(decoder->wake);
    decoder->socket = -1;
    decoder->wake = -1;
    DecoderProcess_Kill(decoder);
}

}  // namespace platform::video
