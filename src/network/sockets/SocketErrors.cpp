/*
 * Keeps the last socket error of each thread and prints it as a fixed line from a table. Code that
 * fails stores an error first, either given directly or taken from errno, and then asks for it to
 * be logged. Logging does not clear the error, so it stays readable until another one replaces it.
 */
#include "network/sockets/SocketErrors.h"

#include "runtime/diagnostics/Console.h"

#include <cerrno>

namespace {

// One value per thread, so another thread's failure cannot replace it between storing and logging.
thread_local int t_lastError = 0;

// Pairs an error number with its full log line, newline included.
struct ErrorLine {
    int error;
    const char* line;
};

// The system's error numbers under the names and texts the runner's logs have always used.
constexpr ErrorLine kErrorLines[] = {
    {EINTR, "Error (WSAEINTR): interrupted system call\n"},
    {EBADF, "Error (WSAEBADF): bad file number\n"},
    {EACCES, "Error (WSAEACCES): permission denied\n"},
    {EFAULT, "Error (WSAEFAULT): bad address\n"},
    {EINVAL, "Error (WSAEINVAL): invalid argument\n"},
    {EMFILE, "Error (WSAEMFILE): too many open files\n"},
    {EWOULDBLOCK, "Error (WSAEWOULDBLOCK): operation would block\n"},
    {EINPROGRESS, "Error (WSAEINPROGRESS): operation now in progress\n"},
    {EALREADY, "Error (WSAEALREADY): operation already in progress\n"},
    {ENOTSOCK, "Error (WSAENOTSOCK): socket operation on non-socket\n"},
    {EDESTADDRREQ, "Error (WSAEDESTADDRREQ): destination address required\n"},
    {EPROTOTYPE, "Error (WSAEPROTOTYPE): protocol wrong type for socket\n"},
    {EPROTONOSUPPORT, "Error (WSAEPROTONOSUPPORT): protocol not suppported\n"},
    {EOPNOTSUPP, "Error (WSAEOPNOTSUPP): operation not supported on socket\n"},
    {ETIMEDOUT, "Error (WSAETIMEDOUT): Connection timed out.\n"},
    {ECONNREFUSED, "Error (WSAECONNREFUSED): Connection refused.\n"},
    {kSocketLookupFailed, "Error (WSASERVICE_NOT_FOUND): (Winsock2)\n"},
};

}  // namespace

void Socket_SetLastError(int error) { t_lastError = error; }
int Socket_LastError() { return t_lastError; }
// Call it straight after the failing call, since a later library call may change errno.
void Socket_TakeErrno() { t_lastError = errno; }

void Socket_LogLastError() {
    // An error without an entry, such as 0, ends the search with nothing printed.
    for (const ErrorLine& entry : kErrorLines)
        if (entry.error == t_lastError) {
            g_DebugConsole->Output("%s", entry.line);
            return;
        }
}
