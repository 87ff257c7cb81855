/*
 * Formats log lines and passes them on to the destinations that are switched on. A runner console
 * formats into a buffer on its own stack, then takes one process-wide lock and serves the hooks,
 * standard error, its log file and standard output in turn. The settings are globals shared by the
 * runner consoles, so one setter call affects them all. The memory console stands apart: it takes
 * no lock and appends to a block that grows.
 */
#include "runtime/diagnostics/Console.h"

#include "runtime/memory/MemoryManager.h"
#include "runtime/threads/Mutex.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kLineBytes = 4096;
constexpr int32_t kErrStreamStartCapacity = 102400;
constexpr int kErrStreamPieceBytes = 16384;

// Paths by `ConsoleLog`; null when the option was not given.
char* s_logFiles[2] = {};
std::atomic<bool> s_stdoutEnabled{true};
// The function pointers are stored with release and loaded with acquire, so a thread that sees a
// hook also sees whatever its installer prepared before setting it. The plain on/off flags need no
// such order and are relaxed.
std::atomic<ConsoleOutputCallback> s_outputCallback{nullptr};
std::atomic<ConsoleOutputCallback> s_debuggerRelay{nullptr};
std::atomic<ConsoleOutputCallback> s_overlayHook{nullptr};
std::atomic<ConsoleFileOpener> s_fileOpener{nullptr};
std::atomic<bool> s_gameDataVersion2{false};
std::atomic<bool> s_systemDebugOutput{false};

// Shared by every memory console: the pieces are formatted here before they are appended.
char s_errStreamPiece[kErrStreamPieceBytes];

// Constant-initialised, so that code running before main may already log.
constinit TConsole s_debugConsole(ConsoleLog::DebugOutput);
constinit TConsole s_releaseConsole(ConsoleLog::Output);
constinit TConsole s_startupConsole(ConsoleLog::DebugOutput);
constinit DummyConsole s_silentStartupLog;

// Made on first use, so that a line logged before main already finds it.
Mutex* ConsoleLock() {
    // The initialisation of a local static is itself thread-safe, so two threads logging first at
    // the same moment still share one mutex.
    static Mutex lock = [] {
        Mutex made;
        Mutex_Create(&made, "ConsoleMutex");
        return made;
    }();
    return &lock;
}

void AppendToFile(const char* path, const char* text) {
    // Opened and closed for every line: the file is complete whenever the process ends.
    const ConsoleFileOpener opener = s_fileOpener.load(std::memory_order_acquire);
    // Mode "a+" creates a missing file and writes at its end. A file that cannot be opened loses
    // the line without a report; the other destinations still get it.
    std::FILE* file = opener ? opener(path, "a+") : std::fopen(path, "a+");
    if (!file) return;
    std::fputs(text, file);
    std::fclose(file);
}

}  // namespace

tagIConsole* g_DebugConsole = &s_debugConsole;
tagIConsole* g_ReleaseConsole = &s_releaseConsole;
tagIConsole* StartupLog = &s_silentStartupLog;

int TConsole::Output(const char* format, ...) {
    if (!format) return 0;
    // Both flags are read once, so that the early and the late print agree: a switch halfway
    // through could otherwise print the line twice or not at all.
    const bool version2 = s_gameDataVersion2.load(std::memory_order_relaxed);
    const bool toStdout = s_stdoutEnabled.load(std::memory_order_relaxed);
    va_list args;
    if (!version2 && toStdout) {
        // This print takes the caller's format directly, so the text is not cut to the line buffer
        // as it is for the other destinations.
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
    }
    char line[kLineBytes];
    // The argument list is started anew because vprintf has used up the first one.
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);

    MutexLock lock(ConsoleLock());
    // The hooks run with the console lock held, so a slow one holds up every other thread that
    // logs.
    if (ConsoleOutputCallback relay = s_debuggerRelay.load(std::memory_order_acquire)) relay(line);
    if (ConsoleOutputCallback callback = s_outputCallback.load(std::memory_order_acquire)) callback(line);
    if (ConsoleOutputCallback hook = s_overlayHook.load(std::memory_order_acquire)) hook(line);
    if (s_systemDebugOutput.load(std::memory_order_relaxed)) std::fputs(line, stderr);
    if (const char* path = s_logFiles[static_cast<int>(log_)]) AppendToFile(path, line);
    // Folding comes last because it edits the line in place: the hooks, standard error and the log
    // file get the line ends as they were written.
    if (version2 && toStdout) std::fputs(Console_FoldLineEnds(line), stdout);
    return std::fflush(stdout);
}

char* Console_FoldLineEnds(char* text) {
    char* out = text;
    for (const char* in = text; *in; ++in) {
        // Reading one byte ahead stays inside the text, since at the last character it meets the
        // terminator. "a\r\n\r\n" becomes "a\n\n"; a lone CR is kept.
        const bool pair = (in[0] == '\r' && in[1] == '\n') || (in[0] == '\n' && in[1] == '\r');
        *out++ = pair ? '\n' : *in;
        if (pair) ++in;
    }
    *out = '\0';
    return text;
}

TErrStreamConsole::TErrStreamConsole()
    : text(static_cast<char*>(MemoryManager_Alloc(kErrStreamStartCapacity, __FILE__, __LINE__, false))),
      capacity(kErrStreamStartCapacity) {
    text[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager_Free(text); }

int TErrStreamConsole::Output(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int formatted = std::vsnprintf(s_errStreamPiece, sizeof s_errStreamPiece, format, args);
    va_end(args);
    if (formatted < 0) return 0;
    // vsnprintf answers the full length even when it cut the text, so the count is brought down to
    // what the buffer really holds.
    const int32_t piece = formatted < kErrStreamPieceBytes ? formatted : kErrStreamPieceBytes - 1;

    // The length is measured each time rather than stored, because owners clear the text by
    // writing a zero byte at its start.
    const size_t used = std::strlen(text);
    // Growing by the piece plus 1024 always makes enough room, as the old text already fitted.
    // With 102000 bytes used, a piece of 500 reaches 102502 and takes the capacity from 102400 to
    // 103924.
    if (used + piece + 2 >= static_cast<size_t>(capacity)) {
        capacity += piece + 1024;
        text = static_cast<char*>(MemoryManager_Realloc(text, capacity, __FILE__, __LINE__));
    }
    std::memcpy(text + used, s_errStreamPiece, piece + 1);
    return piece;
}

void Console_SetLogFile(ConsoleLog log, const char* path) {
    // The path slots are plain pointers and this takes no console lock, while Output reads them
    // under it; hence paths are set before other threads log.
    char*& slot = s_logFiles[static_cast<int>(log)];
    if (slot) MemoryManager_Free(slot);
    slot = path ? MemoryManager_StrDup(path, __FILE__, __LINE__) : nullptr;
}

void Console_SetStdoutEnabled(bool enabled) { s_stdoutEnabled.store(enabled, std::memory_order_relaxed); }

void Console_SetOutputCallback(ConsoleOutputCallback callback) {
    s_outputCallback.store(callback, std::memory_order_release);
}

void Console_SetGameDataVersion2(bool enabled) { s_gameDataVersion2.store(enabled, std::memory_order_relaxed); }

void Console_SetSystemDebugOutput(bool enabled) { s_systemDebugOutput.store(enabled, std::memory_order_relaxed); }

void Console_SetDebuggerRelay(ConsoleOutputCallback relay) { s_debuggerRelay.store(relay, std::memory_order_release); }

void Console_SetOverlayHook(ConsoleOutputCallback hook) { s_overlayHook.store(hook, std::memory_order_release); }

void Console_SetFileOpener(ConsoleFileOpener opener) { s_fileOpener.store(opener, std::memory_order_release); }

void Console_SetStartupLogEnabled(bool enabled) {
    StartupLog = enabled ? static_cast<tagIConsole*>(&s_startupConsole) : &s_silentStartupLog;
}
