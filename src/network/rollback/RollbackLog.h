#pragma once

// The rollback core's own diagnostics: a timestamped log that two environment variables switch
// on, "ggpo_log" for the log itself and "ggpo_log_file" for a file "log-<pid>.log" in the current
// folder instead of standard output.

// True when the environment variable exists and its value reads as a non-zero decimal integer or
// equals "true" in any letter case.
bool Rollback_ConfigFlag(const char* name);

// A configuration flag read on its first use and kept for the rest of the process, so that a
// change of the environment later on does not switch the log half-way.
class RollbackOnceFlag {
public:
    constexpr explicit RollbackOnceFlag(const char* name) : name_(name) {}
    bool Get();

private:
    const char* name_;
    int state_ = -1;  // -1 not read yet, else 0 or 1
};

// One printf-style log line (the format supplies its own line end), prefixed with the seconds and
// milliseconds since the first logged line. Does nothing unless the log is switched on.
void Rollback_Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
