/*
 * Records SIGTERM or SIGINT in one flag that ordinary code polls.
 */
#include "platform/TerminationSignals.h"

#include <csignal>

namespace platform {

namespace {

volatile std::sig_atomic_t s_requested = 0;

void NoteRequest(int signal) { s_requested = signal; }

}  // namespace

void TerminationSignals_Install() {
    struct sigaction action = {};
    action.sa_handler = NoteRequest;
    sigemptyset(&action.sa_mask);
    // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int TerminationSignals_Requested() { return s_requested; }

}  // namespace platform
