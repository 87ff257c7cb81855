#pragma once

// Every log line of the runner goes through a console: printf-style output routed to the
// console's destinations.
struct tagIConsole {
    virtual ~tagIConsole() = default;
    // Answers true in every console of the runner.
    virtual bool IsConsole() const { return true; }
    virtual int Output(const char* format, ...) __attribute__((format(printf, 2, 3))) = 0;
};

// The two runner consoles: general output and the release console that carries errors and
// start-up messages. Never null.
extern tagIConsole* g_DebugConsole;
extern tagIConsole* g_ReleaseConsole;
