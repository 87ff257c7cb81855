#pragma once

#include "runtime/Console.h"

#include <string>
#include <vector>

// Collects the console lines written while it lives, off standard output, so that a test can check
// which errors were reported.
class ReportCapture {
public:
    ReportCapture() {
        lines().clear();
        Console_SetStdoutEnabled(false);
        Console_SetOutputCallback([](const char* text) { lines().emplace_back(text); });
    }
    ~ReportCapture() {
        Console_SetOutputCallback(nullptr);
        Console_SetStdoutEnabled(true);
    }
    ReportCapture(const ReportCapture&) = delete;
    ReportCapture& operator=(const ReportCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines(); }

private:
    static std::vector<std::string>& lines() {
        static std::vector<std::string> collected;
        return collected;
    }
};
