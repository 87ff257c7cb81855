#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Where a pause found the interpreter.
struct Stop {
    std::string function;
    int32_t line;
    bool operator==(const Stop&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Stop& stop);

// The debugger's side, faked: it says it is connected and asks for polling, counts its polls, and
// at each pause records where the game stands and takes the next step of its plan (-1 resumes).
struct FakeLink {
    int updates = 0;
    int64_t pollAge = 0;  // how long ago the last poll was, when asked
    std::vector<Stop> stops;
    std::vector<int32_t> plan;
    bool conditionRuns = true;
    double conditionValue = 0;
    int conditions = 0;
};
extern FakeLink g_FakeLink;

// Interpreted runs take the debug loop with the fake link while it lives; it leaves no
// breakpoint, step or pause request behind.
class FakeDebugger {
public:
    FakeDebugger();
    ~FakeDebugger();
    FakeDebugger(const FakeDebugger&) = delete;
    FakeDebugger& operator=(const FakeDebugger&) = delete;
};
