/*
 * Runs programs through the shell for tests and gathers their output and exit status, with helpers
 * for scratch folders and for checking text. RunRunner and RunRunnerDumpingFrame both end in
 * RunProgram, which blocks until the program's output closes. MakeTestFolder registers its folders
 * in one process-wide list, which deletes them when the process exits normally.
 */
#include "support/RunnerProcess.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace probe {

namespace {

// The test folders of this process, removed when it exits: every test runs in a process of its
// own, and nothing a test writes is read after it ends.
class TestFolders {
public:
    ~TestFolders() {
        std::error_code ignored;
        // The error_code overload keeps a folder that cannot be removed from throwing out of the
        // destructor.
        for (const std::filesystem::path& folder : folders_) std::filesystem::remove_all(folder, ignored);
    }
    void Add(const std::filesystem::path& folder) { folders_.push_back(folder); }

private:
    std::vector<std::filesystem::path> folders_;
};

TestFolders& Folders() {
    static TestFolders folders;
    return folders;
}

// A single quote cannot be escaped inside single quotes, so each one closes the string, adds an
// escaped quote and reopens it: it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

}  // namespace

const char* ProbeRunnerPath() { return PROBE_RUNNER; }

RunResult RunRunner(const std::vector<std::string>& arguments, const std::string& folder) {
    return RunProgram(PROBE_RUNNER, arguments, folder);
}

RunResult RunRunnerDumpingFrame(const std::string& game, int frame, const std::string& dump) {
    // The child inherits this variable, for example "5:out.png" for frame 5, so it must be set
    // before the run and cleared after it, or later runs would dump too.
    setenv("RUNNER_DUMP_FRAME", (std::to_string(frame) + ":" + dump).c_str(), 1);
    RunResult result = RunRunner({"-game", game});
    unsetenv("RUNNER_DUMP_FRAME");
    return result;
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder) {
    std::string command;
    // With && a failed cd keeps the program from starting in the wrong folder.
    if (!folder.empty()) command = "cd " + Quote(folder) + " && ";
    // Tests run without a display: the runner draws offscreen unless the test names a driver.
    command += "SDL_VIDEODRIVER=\"${SDL_VIDEODRIVER:-offscreen}\" " + Quote(program);
    for (const std::string& argument : arguments) command += " " + Quote(argument);
    command += " 2>&1";
    RunResult result;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    // Reads to the end of output before pclose, so a full pipe cannot stall the child.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.exited = WIFEXITED(status);
    // WEXITSTATUS has a meaning only after a normal exit.
    result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
    return result;
}

std::string MakeTestFolder(const std::string& name) {
    const auto folder = std::filesystem::temp_directory_path() /
                        ("runner-test-" + std::to_string(getpid()) + "-" + name);
    // Clears leftovers of an earlier process with the same id; reusing a name within one process
    // empties its folder too.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Folders().Add(folder);
    return folder.string();
}

std::string ReadText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool InOrder(const std::string& text, const std::vector<std::string>& lines, std::string* missing) {
    size_t at = 0;
    for (const std::string& line : lines) {
        // The search resumes after the previous match, so the same line listed twice must occur
        // twice. Matches are substrings, not whole lines.
        const size_t found = text.find(line, at);
        if (found == std::string::npos) {
            *missing = line;
            return false;
        }
        at = found + line.size();
    }
    return true;
}

}  // namespace probe
