#pragma once

#include <string>
#include <vector>

// Runs the probe runner as its own process and collects what it printed.
namespace probe {

struct RunResult {
    bool exited = false;  // ended through exit, not a signal
    int exitCode = -1;
    std::string output;   // standard output and standard error
};

// Runs the probe runner with the arguments, in the folder when one is given.
// The probe runner's executable, for tests that start it their own way.
const char* ProbeRunnerPath();

RunResult RunRunner(const std::vector<std::string>& arguments, const std::string& folder = "");
// Runs the probe runner on the game with the frame of its `frame`-th present written to the PNG
// file `dump` (through RUNNER_DUMP_FRAME, which is cleared again before returning).
RunResult RunRunnerDumpingFrame(const std::string& game, int frame, const std::string& dump);
// Runs any program the same way.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& folder = "");

// A new empty folder for one test, under the system's temporary folder.
std::string MakeTestFolder(const std::string& name);

// The text of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

// Whether the lines appear in the text in this order (each after the one before).
bool InOrder(const std::string& text, const std::vector<std::string>& lines, std::string* missing);

}  // namespace probe
