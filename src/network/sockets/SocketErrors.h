#pragma once

// The last socket error of this thread, as the system's error number, or kSocketLookupFailed for
// a name that did not resolve.
inline constexpr int kSocketLookupFailed = -1;
void Socket_SetLastError(int error);
int Socket_LastError();
// Takes errno as the last socket error.
void Socket_TakeErrno();
// Logs the last socket error as its one line on the debug console; errors outside the table are
// not logged.
void Socket_LogLastError();
