/*
 * Builds a temporary folder tree around each test and points the environment, the save and load
 * settings and the debug console at it. SandboxWorld does the work without depending on a test
 * class, and Sandbox ties it to gtest's SetUp and TearDown. EnterWorld has to run first, since it
 * fills the paths that tests use, and LeaveWorld undoes the changes that would outlive the
 * fixture's members.
 */
#pragma once

#include "data/files/LoadSave.h"
#include "data/files/SavePaths.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/code/WorkingDirectory.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

struct CapturingConsole final : tagIConsole {
    std::string text;
    int Output(const char* format, ...) override {
        // A longer line is cut to 4095 characters in `text`, while the returned count is still
        // that of the full line.
        char line[4096];
        va_list args;
        va_start(args, format);
        int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        text += line;
        return n;
    }
};

// A private world for each test: a game folder (the current directory), a home with its XDG
// data folder holding the save area, and an outside folder that nothing may ever write into.
// Debug console lines are collected in `console`.
class SandboxWorld {
protected:
    void EnterWorld() {
        // Unique per process too: test runners may run several of these at once.
        root = fs::path(::testing::TempDir()) /
               ("sandbox-" + std::to_string(getpid()) + "-" + std::to_string(++s_serial));
        // An earlier run with the same process id may have left its tree behind.
        fs::remove_all(root);
        game = root / "game";
        outside = root / "outside";
        fs::create_directories(game / "data");
        fs::create_directories(outside);
        fs::create_directories(root / "home");
        previousDirectory = fs::current_path();
        fs::current_path(game);
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
        // Worked out only after the environment is set, because the prefix depends on it.
        save = SavePaths_UserSavePrefix("TestGame");
        SavePaths_SetSavePrefix(save);
        SavePaths_SetGameDirectory(game.string() + "/");
        Runner_SetWorkingDirectory((game / "data.win").c_str());
        SavePaths_SetSandboxDisabled(false);
        previousConsole = g_DebugConsole;
        g_DebugConsole = &console;
    }

    void LeaveWorld() {
        // `console` is a member and goes away with the fixture, so the global pointer must let go
        // of it first.
        g_DebugConsole = previousConsole;
        // Left before the tree is deleted: the next EnterWorld asks for the current folder, which
        // fails once that folder is gone.
        fs::current_path(previousDirectory);
        fs::remove_all(root);
    }

    std::string SavePath(const char* name) {
        char out[2048];
        // A refused name also answers 0 and shows as an empty result, so tests compare with "".
        // Null and empty names answer -1 and cannot go through this helper.
        EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, name), 0);
        return out;
    }

    std::string BundlePath(const char* name) {
        char out[2048];
        EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, name), 0);
        return out;
    }

    static std::string Refusal(const std::string& full) {
        return "Error! not allowing file operation with filename '" + full + "'.\n";
    }

    static void WriteText(const fs::path& path, const std::string& text) {
        // The stream is a temporary, closed at the end of the statement, so the text is in the
        // file on return. The parent folder must exist already.
        std::ofstream(path, std::ios::binary) << text;
    }

    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static size_t CountEntries(const fs::path& folder) {
        size_t n = 0;
        // Folders count as well as files, at any depth; links count as one entry and are not
        // followed.
        for ([[maybe_unused]] auto& entry : fs::recursive_directory_iterator(folder)) ++n;
        return n;
    }

    static inline int s_serial = 0;
    fs::path root, game, outside, previousDirectory;
    std::string save;
    CapturingConsole console;
    tagIConsole* previousConsole = nullptr;
};

class Sandbox : public ::testing::Test, protected SandboxWorld {
protected:
    void SetUp() override { EnterWorld(); }
    void TearDown() override { LeaveWorld(); }
};
