#pragma once

#include <cstdint>
#include <cstdio>

// Every log line of the runner goes through a console: printf-style output routed to the
// console's destinations.
struct tagIConsole {
    virtual ~tagIConsole() = default;
    // Answers true in every console of the runner.
    virtual bool IsConsole() const { return true; }
    virtual int Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// The log files that runner consoles append their lines to, each named on the command line.
enum class ConsoleLog : int {
    DebugOutput,  // the debug console's and the start-up log's file
    Output,       // the release console's file
};

// A runner console: each line goes to standard output, the debugger relay, the output callback,
// the system debug output and the console's log file, as far as each is enabled. Callable from any
// thread: one console lock keeps the lines of two threads from tearing and the hooks from being
// entered twice at once.
class TConsole final : public tagIConsole {
public:
    constexpr explicit TConsole(ConsoleLog log) : log_(log) {}
    // Writes one line of at most 4095 bytes (longer text is cut); a null format writes nothing.
    // Returns the result of flushing standard output.
    int Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    ConsoleLog log_;
};

// Gathers everything written to it in one growing text, for reports built piece by piece.
// Writers share one formatting buffer: two of these must not be written from different threads at once.
class TErrStreamConsole final : public tagIConsole {
public:
    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    // Appends the formatted piece, cut to 16383 bytes; returns the number of bytes appended.
    int Output(const char* format, ...) override __attribute__((format(printf, 2, 3)));

    // Read directly; writing a zero byte at its start clears it.
    char* text;
    int32_t capacity;
};

// Swallows everything written to it.
class DummyConsole final : public tagIConsole {
public:
    int Output(const char*, ...) override { return 0; }
};

// The two runner consoles: general output (appending to the debug-output file) and the release
// console that carries errors and start-up messages (appending to the output file). Never null.
extern tagIConsole* g_DebugConsole;
extern tagIConsole* g_ReleaseConsole;
// Start-up progress: silent unless switched on, then a console like the debug one. Never null.
extern tagIConsole* StartupLog;

// Receives every runner console line, once formatted.
using ConsoleOutputCallback = void (*)(const char* text);

// Console settings, made at start-up before other threads log. A null path writes no file.
void Console_SetLogFile(ConsoleLog log, const char* path);
void Console_SetStdoutEnabled(bool enabled);
void Console_SetOutputCallback(ConsoleOutputCallback callback);
void Console_SetStartupLogEnabled(bool enabled);
// Newer game data: lines are formatted once and reach standard output with CR LF and LF CR folded
// into LF. Older game data prints them to standard output as they are formatted.
void Console_SetGameDataVersion2(bool enabled);
// Turns every CR LF and LF CR pair of the text into one LF, in place; returns the text.
char* Console_FoldLineEnds(char* text);
// "-outputdebugstring": every line also goes to standard error, the system debug output here.
void Console_SetSystemDebugOutput(bool enabled);
// Where the remote debugger takes its copy of the log lines; null while no debugger relays.
void Console_SetDebuggerRelay(ConsoleOutputCallback relay);
// Where the debug overlay's log window takes its copy of the log lines; null while it has none.
void Console_SetOverlayHook(ConsoleOutputCallback hook);
// Opens a log file for appending. The consoles sit below the file layer, which installs its own
// opener; until then the C library's is used.
using ConsoleFileOpener = std::FILE* (*)(const char* path, const char* mode);
void Console_SetFileOpener(ConsoleFileOpener opener);
