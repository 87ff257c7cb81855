// The README's run recipes, run as written from a folder that stands for the repository's root:
// its "build" is this build's folder.
#include "core/startup/CommandLine.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The indented lines of the README that run something from the build.
std::vector<std::string> Recipes() {
    std::ifstream readme(README_FILE);
    std::vector<std::string> recipes;
    for (std::string line; std::getline(readme, line);) {
        if (!line.starts_with("    ") || line.find("build/") == std::string::npos) continue;
        const std::string recipe = line.substr(4);
        // The synopsis, whose brackets mark what is optional, is no command.
        if (recipe.find('[') == std::string::npos) recipes.push_back(recipe);
    }
    return recipes;
}

// A virtual display, its screenshot tool and ImageMagick's convert, which the screenshot recipe
// needs and the build does not.
bool CanTakeScreenshots() {
    return std::system("command -v xvfb-run && command -v xwd && convert -version | grep -q ImageMagick") == 0;
}

// The recipe as a shell runs it from the root, in a process group of its own, with the
// environment's additions; its output goes to the log.
pid_t Start(const std::string& root, const std::string& recipe, const std::vector<std::string>& additions,
            const std::string& log) {
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) environment.push_back(*variable);
    environment.insert(environment.end(), additions.begin(), additions.end());
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    const char* argv[] = {"/bin/sh", "-c", recipe.c_str(), nullptr};
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || chdir(root.c_str()) != 0) _exit(126);
        dup2(out, 1);
        dup2(out, 2);
        execve(argv[0], const_cast<char**>(argv), envp.data());
        _exit(127);
    }
    return child;
}

TEST(ReadmeRecipes, EveryRecipeRunsAsWritten) {
    const std::string root = probe::MakeTestFolder("readme-recipes");
    std::filesystem::create_directory_symlink(BUILD_FOLDER, root + "/build");
    const std::vector<std::string> recipes = Recipes();
    ASSERT_GE(recipes.size(), 3u) << "the README's recipes were not found";
    const std::string frame = root + "/frame.png";
    for (size_t i = 0; i < recipes.size(); ++i) {
        const std::string& recipe = recipes[i];
        if (recipe.starts_with("xvfb-run") && !CanTakeScreenshots()) {
            std::printf("not run here (needs xvfb-run, xwd and ImageMagick): %s\n", recipe.c_str());
            continue;
        }
        const std::string log = root + "/recipe" + std::to_string(i) + ".txt";
        std::filesystem::remove(frame);
        // A game that runs until it is stopped: once it has drawn a frame, SIGTERM ends it in order.
        const bool runsOn = recipe.find("build/runner") != std::string::npos && recipe.find("kill") == std::string::npos;
        const pid_t child = Start(root, recipe, {runsOn ? "RUNNER_DUMP_FRAME=30:" + frame : "RECIPE=1"}, log);
        ASSERT_GT(child, 0);
        int status = 0;
        if (runsOn) {
            // Bounded only so that a runner that never draws fails instead of holding the suite.
            for (int wait = 0; !std::filesystem::exists(frame) && wait < 6000; ++wait) {
                ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << recipe << " ended:\n" << probe::ReadText(log);
                usleep(20000);
            }
            EXPECT_TRUE(std::filesystem::exists(frame)) << recipe << " drew no frame:\n" << probe::ReadText(log);
            kill(-child, SIGTERM);
        }
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The shell may end (or die of the signal) before the runner it started has ended its game.
        for (int wait = 0; kill(-child, 0) == 0 && wait < 6000; ++wait) usleep(20000);
        EXPECT_NE(kill(-child, 0), 0) << recipe << " still runs";
        const std::string output = probe::ReadText(log);
        if (!runsOn) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << recipe << "\n" << output;
            if (recipe.find("shot.png") != std::string::npos) {
                EXPECT_TRUE(std::filesystem::exists(root + "/shot.png")) << recipe << "\n" << output;
                // The virtual display outlives the runner, which ends its game in order.
                EXPECT_NE(output.find("Script_Free called"), std::string::npos) << recipe << "\n" << output;
            }
            continue;
        }
        EXPECT_TRUE(WIFEXITED(status) ? WEXITSTATUS(status) == 0 : WTERMSIG(status) == SIGTERM) << recipe;
        EXPECT_NE(output.find("Script_Free called"), std::string::npos) << recipe << " did not end in order:\n" << output;
    }
}

// Every option that --help lists is in the README's table of options.
TEST(ReadmeOptions, EveryOptionOfTheUsageIsListed) {
    const std::string readme = probe::ReadText(README_FILE);
    std::istringstream usage(CommandLine_Usage());
    std::string line;
    std::getline(usage, line);
    std::getline(usage, line);
    while (std::getline(usage, line)) {
        const std::string option = line.substr(2, line.find(' ', 2) - 2);
        EXPECT_NE(readme.find("| `" + option), std::string::npos) << option;
    }
}

}  // namespace
