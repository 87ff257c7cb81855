/*
 * Checks wildcard matching, file searches over two folders, file attributes and the deletion of a
 * folder. The searches and the deletion run in the Sandbox fixture, which provides a save area, a
 * game folder and a place outside both. A search collects names from the save area first and then
 * from the game, and its mask decides which entries count.
 */
#include "data/files/Directory.h"
#include "data/files/FileSearch.h"

#include "data/SandboxFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(FileFind, WildcardsMatchAsScriptsExpect) {
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // A pattern must cover the whole name, case matters, and ? takes exactly one character. "*.*"
    // also matches a name without a dot. For "a*b*c" on "aXbYbZc" the second star has to take in
    // another b before the final c fits.
    const Case cases[] = {
        {"*.sav", "slot1.sav", true},  {"*.sav", "slot1.sav.bak", false}, {"slot?.sav", "slot2.sav", true},
        {"slot?.sav", "slot10.sav", false}, {"*", "anything", true},     {"*.*", "README", true},
        {"a*b*c", "aXbYbZc", true},    {"a*b*c", "aXbYbZ", false},        {"*.SAV", "x.sav", false},
        {"", "", true},
    };
    for (const Case& c : cases) EXPECT_EQ(FileFind_Matches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST_F(Sandbox, SearchesListTheSaveAreaThenTheGameByMask) {
    fs::create_directories(fs::path(save) / "old.sav");
    WriteText(fs::path(save) / "one.sav", "");
    WriteText(fs::path(save) / "both.sav", "");
    WriteText(game / "both.sav", "");
    WriteText(game / "two.sav", "");
    WriteText(game / "other.txt", "");
    WriteText(game / "locked.sav", "");
    // Without the owner's write permission the file counts as read-only, which is attribute 1.
    fs::permissions(game / "locked.sav", fs::perms::owner_write, fs::perm_options::remove);

    auto find = [&](uint32_t mask) {
        FileFindList list;
        FileFind_Collect(SavePath("*.sav"), BundlePath("*.sav"), mask, &list);
        return list.names;
    };
    auto sorted = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> plain = find(0);
    ASSERT_EQ(plain.size(), 4u);
    // Only the areas have a fixed order, so the first two names are sorted before they are
    // compared.
    EXPECT_EQ(sorted(std::vector<std::string>(plain.begin(), plain.begin() + 2)),
              (std::vector<std::string>{"both.sav", "one.sav"}))
        << "the save area first, a name in both places once";
    EXPECT_EQ(sorted(find(0)), (std::vector<std::string>{"both.sav", "locked.sav", "one.sav", "two.sav"}));
    // Bit 16 adds folders to the plain files, while mask 1 below narrows the result to read-only
    // files.
    EXPECT_EQ(sorted(find(16)), (std::vector<std::string>{"both.sav", "locked.sav", "old.sav", "one.sav", "two.sav"}));
    EXPECT_EQ(find(1), std::vector<std::string>{"locked.sav"});

    EXPECT_EQ(File_GetAttributes("locked.sav"), 1u);
    EXPECT_EQ(File_GetAttributes("old.sav"), 16u);
    EXPECT_EQ(File_GetAttributes("missing"), 0u);
    fs::permissions(game / "locked.sav", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(Sandbox, DeletingAFolderNeverFollowsALink) {
    const fs::path doomed = fs::path(save) / "doomed";
    fs::create_directories(doomed / "deep/deeper");
    WriteText(doomed / "deep/deeper/file", "x");
    WriteText(outside / "precious", "keep");
    fs::create_directory_symlink(outside, doomed / "deep/escape");
    fs::create_symlink(outside / "precious", doomed / "pointer");
    const fs::path linkToOutside = fs::path(save) / "alias";
    fs::create_directory_symlink(outside, linkToOutside);

    EXPECT_FALSE(Directory_Delete(linkToOutside.c_str())) << "a link named as the folder is refused";
    EXPECT_TRUE(fs::is_symlink(linkToOutside));
    EXPECT_TRUE(Directory_Delete(doomed.c_str()));
    // symlink_status does not follow links, so a link left under this name would be noticed too.
    EXPECT_FALSE(fs::exists(fs::symlink_status(doomed)));
    EXPECT_EQ(ReadText(outside / "precious"), "keep");
    EXPECT_EQ(CountEntries(outside), 1u);
    EXPECT_FALSE(Directory_Delete(doomed.c_str())) << "nothing left to delete";
}

}  // namespace
