#pragma once

#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/Error.h"
#include "runtime/diagnostics/ErrorServices.h"

#include <string>
#include <vector>

// Collects the console lines written while it lives, off standard output, so that a test can check
// which errors were reported. A shown error's line carries its message inside the text that names
// where it happened; the capture keeps "ERROR!!! :: " and the message alone. Each shown error also
// starts the abort of the game, which the capture calls off, so that later reports show too.
class ReportCapture {
public:
    ReportCapture() : savedAbort_(g_ErrorServices.abortGame) {
        lines().clear();
        Console_SetStdoutEnabled(false);
        Console_SetOutputCallback([](const char* text) { lines().push_back(MessageLine(text)); });
        g_ErrorServices.abortGame = [] { Error_AbortInProgress = false; };
    }
    ~ReportCapture() {
        g_ErrorServices.abortGame = savedAbort_;
        Console_SetOutputCallback(nullptr);
        Console_SetStdoutEnabled(true);
    }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines(); }

private:
    void (*savedAbort_)();

    static std::vector<std::string>& lines() {
        static std::vector<std::string> collected;
        return collected;
    }

    // "ERROR!!! :: ERROR in\n...for object name:\n\n\n" message "\n\n" becomes "ERROR!!! :: " message "\n".
    static std::string MessageLine(const std::string& line) {
        const std::string prefix = "ERROR!!! :: ERROR in\n";
        const std::string afterPlace = ":\n\n\n";
        if (line.rfind(prefix, 0) != 0 || line.size() < 2 || line.compare(line.size() - 2, 2, "\n\n") != 0)
            return line;
        const size_t message = line.find(afterPlace);
        if (message == std::string::npos) return line;
        const size_t start = message + afterPlace.size();
        return "ERROR!!! :: " + line.substr(start, line.size() - 1 - start);
    }
};
