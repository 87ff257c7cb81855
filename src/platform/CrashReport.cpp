#include "platform/CrashReport.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <iterator>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr const char* kCrashSignalNames[] = {"SIGSEGV", "SIGBUS", "SIGFPE", "SIGILL", "SIGABRT"};

// Room for the handler's own frames, the back-trace and the report's formatting, on a stack that
// an overflow of the thread's own has not used up.
constexpr size_t kAlternateStackSize = 256 * 1024;
alignas(16) char s_alternateStack[kAlternateStackSize];

constexpr int kMaxBacktraceFrames = 128;

std::atomic<CrashFilter> s_filter{nullptr};
// The thread that is reporting a fault; 0 while none is.
std::atomic<long> s_reportingThread{0};

void HandleCrash(int signal, siginfo_t* info, void*) {
    const long self = syscall(SYS_gettid);
    long none = 0;
    if (!s_reportingThread.compare_exchange_strong(none, self)) {
        // A fault while reporting one: the report is lost, the exit code is kept.
        if (none == self) _exit(1);
        // Another thread is reporting; it ends the process.
        for (;;) pause();
    }
    const CrashFilter filter = s_filter.load();
    if (filter) filter(CrashInfo{signal, info ? info->si_addr : nullptr});
    _exit(1);
}

char HexDigit(unsigned value) { return "0123456789abcdef"[value & 0xf]; }

}  // namespace

void CrashReport_InstallHandler(CrashFilter filter) {
    s_filter.store(filter);
    stack_t stack{};
    stack.ss_sp = s_alternateStack;
    stack.ss_size = sizeof s_alternateStack;
    sigaltstack(&stack, nullptr);
    // The first back-trace loads the unwinder, which must not happen inside the handler.
    void* frames[4];
    backtrace(frames, 4);
    struct sigaction action {};
    action.sa_sigaction = HandleCrash;
    sigemptyset(&action.sa_mask);
    // A fault inside the handler enters it again, which ends the process with code 1; blocked, it
    // would kill the process by the signal instead.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
    for (const int signal : kCrashSignals) sigaction(signal, &action, nullptr);
}

void CrashReport_NewUuid(char (&text)[37]) {
    uint8_t bytes[16] = {};
    size_t got = 0;
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) {
            got += size_t(n);
        } else if (n < 0 && errno != EINTR) {
            break;
        }
    }
    if (got < sizeof bytes) {
        // Without the kernel's random bytes the name still has to differ from the last report's.
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        const uint64_t mix[2] = {uint64_t(now.tv_sec) ^ (uint64_t(getpid()) << 32), uint64_t(now.tv_nsec)};
        std::memcpy(bytes, mix, sizeof bytes);
    }
    bytes[6] = uint8_t((bytes[6] & 0x0f) | 0x40);  // version 4
    bytes[8] = uint8_t((bytes[8] & 0x3f) | 0x80);  // the variant of RFC 4122
    size_t at = 0;
    for (size_t i = 0; i < sizeof bytes; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text[at++] = '-';
        text[at++] = HexDigit(bytes[i] >> 4);
        text[at++] = HexDigit(bytes[i]);
    }
    text[at] = '\0';
}

CrashText& CrashText::Add(const char* text) {
    for (; text && *text && length_ + 1 < sizeof text_; ++text) text_[length_++] = *text;
    text_[length_] = '\0';
    return *this;
}

CrashText& CrashText::AddDecimal(uint64_t value) {
    char digits[21];
    int count = 0;
    do {
        digits[count++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    char reversed[21];
    for (int i = 0; i < count; ++i) reversed[i] = digits[count - 1 - i];
    reversed[count] = '\0';
    return Add(reversed);
}

CrashText& CrashText::AddHex(uint64_t value, int digits) {
    char text[17];
    int count = 16;
    while (count > 1 && (value >> ((count - 1) * 4)) == 0 && count > digits) --count;
    for (int i = 0; i < count; ++i) text[i] = HexDigit(unsigned(value >> ((count - 1 - i) * 4)));
    text[count] = '\0';
    return Add(text);
}

CrashText& CrashText::AddPointer(const void* pointer) {
    if (!pointer) return Add("(nil)");
    return Add("0x").AddHex(reinterpret_cast<uintptr_t>(pointer));
}

bool CrashReport_Write(int fd, const char* text) {
    size_t left = std::strlen(text);
    while (left > 0) {
        const ssize_t n = write(fd, text, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        left -= size_t(n);
    }
    return true;
}

bool CrashReport_Write(int fd, const CrashText& text) { return CrashReport_Write(fd, text.Text()); }

const char* CrashReport_SignalName(int signal) {
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        if (kCrashSignals[i] == signal) return kCrashSignalNames[i];
    }
    return "signal";
}

void CrashReport_MakeFolders(const char* path) {
    char partial[4096];
    const size_t length = std::strlen(path);
    if (length == 0 || length >= sizeof partial) return;
    for (size_t i = 1; i <= length; ++i) {
        if (i < length && path[i] != '/') continue;
        std::memcpy(partial, path, i);
        partial[i] = '\0';
        mkdir(partial, 0755);
    }
}

int CrashReport_CreateFile(const char* path, int* error) {
    const int fd = open(path, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    *error = fd < 0 ? errno : 0;
    return fd;
}

void CrashReport_Close(int fd) { close(fd); }

bool CrashReport_WriteBacktrace(int fd) {
    void* frames[kMaxBacktraceFrames];
    const int count = backtrace(frames, kMaxBacktraceFrames);
    if (count <= 0) return false;
    backtrace_symbols_fd(frames, count, fd);
    return true;
}

bool CrashReport_CopyMemoryMap(int fd) {
    const int map = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (map < 0) return false;
    char block[4096];
    bool written = true;
    for (;;) {
        const ssize_t n = read(map, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = written && n == 0;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const ssize_t out = write(fd, block + at, size_t(n - at));
            if (out < 0 && errno == EINTR) continue;
            if (out <= 0) {
                written = false;
                break;
            }
            at += out;
        }
        if (!written) break;
    }
    close(map);
    return written;
}

}  // namespace platform
