#pragma once

#include <cstddef>
#include <cstdint>

// The crash-report layer: a handler for the faults nothing else handles (segmentation faults, bus
// errors, arithmetic traps, illegal instructions and aborts) and the pieces of a text report that
// the handler may use. Everything the handler calls is signal-safe: it writes, opens, closes and
// makes folders with system calls and formats numbers by hand, never allocating or locking.
namespace platform {

// What the handler is told of a fault: the signal and the faulting address (si_addr).
struct CrashInfo {
    int signal;
    void* address;
};

// Writes what it can and ends the process; it never returns.
using CrashFilter = void (*)(const CrashInfo& info);

// Installs the filter for the crash signals on an alternate signal stack of the calling thread, so
// that a stack overflow is reported too, and loads what the native back-trace needs now, while
// that is still safe. Installing again replaces the filter. Only the first fault is reported: a
// fault of another thread meanwhile waits for the process to end, a fault inside the filter ends
// the process with code 1 at once.
void CrashReport_InstallHandler(CrashFilter filter);

// A new version-4 UUID in its 36-character text form (lower-case hex, zero-terminated), from the
// kernel's random bytes.
void CrashReport_NewUuid(char (&text)[37]);

// A text built in a fixed buffer without allocating; what does not fit is cut.
class CrashText {
public:
    CrashText& Add(const char* text);
    CrashText& AddDecimal(uint64_t value);
    // At least `digits` lower-case hex digits, zero-padded.
    CrashText& AddHex(uint64_t value, int digits = 1);
    // As printf's "%p" writes it here: "0x" and the hex digits, or "(nil)".
    CrashText& AddPointer(const void* pointer);
    const char* Text() const { return text_; }
    size_t Length() const { return length_; }

private:
    char text_[512] = {};
    size_t length_ = 0;
};

// Writes the whole text to the file descriptor (false when a write fails).
bool CrashReport_Write(int fd, const char* text);
bool CrashReport_Write(int fd, const CrashText& text);
// The name of a crash signal ("SIGSEGV", ...); "signal" for any other.
const char* CrashReport_SignalName(int signal);
// Makes the folder and every missing folder above it; existing ones are no error.
void CrashReport_MakeFolders(const char* path);
// Creates the file anew (an old one is emptied) for reading and writing: the descriptor, or -1
// with the system's error number in *error.
int CrashReport_CreateFile(const char* path, int* error);
void CrashReport_Close(int fd);
// The native back-trace of the calling thread, one frame a line (false when a write fails).
bool CrashReport_WriteBacktrace(int fd);
// A copy of the process's memory map (/proc/self/maps); false when it cannot be read or written.
bool CrashReport_CopyMemoryMap(int fd);

}  // namespace platform
