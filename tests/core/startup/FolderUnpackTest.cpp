/*
 * Checks how packed file names, in which @ stands for a folder separator, become paths: first
 * through the mapping function alone, then by starting the runner in a folder of prepared files.
 * The mapping returns an empty path for a name that is to stay where it is. The second test asks
 * for a game that does not exist, so the run ends with code 1 and any file that moved was moved
 * during start-up.
 */
#include "core/startup/FolderUnpack.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

TEST(FolderUnpackTest, PackedNamesAndTheNamesLeftAlone) {
    struct Case {
        const char* name;
        const char* path;  // empty: left in place
    };
    // Refused are names with an empty part, a part that is "." or "..", or a leading dot.
    // Otherwise "@lead" would become "/lead", a path from the root, and "a@..@z" would climb back
    // up.
    const Case cases[] = {
        {"sounds@music@theme.ogg", "sounds/music/theme.ogg"},
        {"a@b", "a/b"},
        {"plain.txt", ""},
        {"@lead", ""},
        {"trail@", ""},
        {"x@@y", ""},
        {"a@..@z", ""},
        {"..@z", ""},
        {"a@.@z", ""},
        {".hidden@x", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FolderUnpack_PathFor(c.name), c.path) << c.name;
    // Both parts of this name are valid, so its length of 2,051 bytes is the only ground for
    // refusing it.
    EXPECT_EQ(FolderUnpack_PathFor(std::string(2049, 'a') + "@b"), "") << "names are limited to 2,048 bytes";
}

// The runner unpacks its working folder before anything else, even when it then finds no game.
TEST(FolderUnpackTest, RunnerMovesPackedFilesAndNeverOverwrites) {
    const std::string folder = probe::MakeTestFolder("FolderUnpack");
    auto write = [&](const std::string& name, const char* text) { std::ofstream(folder + "/" + name) << text; };
    write("sounds@music@theme.ogg", "theme");
    // This name maps to keep/old.txt, which is created below with different text, so the contents
    // show which file survived.
    write("keep@old.txt", "new");
    fs::create_directory(folder + "/keep");
    write("keep/old.txt", "old");
    write("locked@file", "locked");
    fs::permissions(folder + "/locked@file", fs::perms::owner_write, fs::perm_options::remove);
    fs::create_directory(folder + "/elsewhere");
    fs::create_directory_symlink(folder + "/elsewhere", folder + "/link");
    write("link@escape.txt", "escape");
    write(".hidden@x", "hidden");

    // The second argument is the child's working folder, the one that gets unpacked.
    const probe::RunResult run = probe::RunRunner({"-game", "none.win", "-headless"}, folder);
    EXPECT_EQ(run.exitCode, 1);

    EXPECT_EQ(probe::ReadText(folder + "/sounds/music/theme.ogg"), "theme");
    EXPECT_FALSE(fs::exists(folder + "/sounds@music@theme.ogg"));
    EXPECT_EQ(probe::ReadText(folder + "/keep/old.txt"), "old") << "an existing file is never replaced";
    EXPECT_EQ(probe::ReadText(folder + "/keep@old.txt"), "new");
    EXPECT_TRUE(fs::exists(folder + "/locked@file")) << "read-only files stay";
    EXPECT_TRUE(fs::exists(folder + "/link@escape.txt")) << "a link in the way could lead out of the folder";
    EXPECT_FALSE(fs::exists(folder + "/elsewhere/escape.txt"));
    EXPECT_TRUE(fs::exists(folder + "/.hidden@x"));
    fs::remove_all(folder);
}

}  // namespace
