/*
 * Checks how file names handed in by a game become full paths: reads resolve against the game
 * folder, writes land in the save area, and allow lists and a switch open further paths. A test
 * starts in the world that the Sandbox fixture has just built, passes names through SavePath and
 * BundlePath or straight to the LoadSave calls, and compares the returned text, the files on disk
 * and the lines caught in `console`. The save prefix, game directory, working directory and
 * sandbox switch are global, and the fixture sets them again before each test, so a test may
 * change them without putting them back.
 */
#include "data/files/Directory.h"
#include "data/files/LoadSave.h"
#include "data/files/LoadSaveAllowList.h"
#include "data/files/SavePaths.h"
#include "runtime/threads/JobManager.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/code/WorkingDirectory.h"

#include "data/SandboxFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

TEST_F(Sandbox, SavePrefixIsTheXdgDataFolderAndGameName) {
    // The fixture points XDG_DATA_HOME at the folder that HOME gives by default, so `save` stays
    // the expected text through all three ways of finding it.
    EXPECT_EQ(save, (root / "home/.local/share/TestGame/").string());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(SavePaths_UserSavePrefix("TestGame"), save);  // falls back to ~/.local/share
    setenv("XDG_DATA_HOME", "relative/dir", 1);  // invalid, ignored
    EXPECT_EQ(SavePaths_UserSavePrefix("TestGame"), save);
    // No game name gives no prefix at all, not the bare data folder;
    // EmptySavePrefixRefusesEveryWrite shows what an empty prefix leads to.
    EXPECT_EQ(SavePaths_UserSavePrefix(""), "");
}

// The game's name comes from the data file: it names one folder inside the user's data folder,
// whatever it holds.
TEST_F(Sandbox, HostileGameNamesStayOneFolderOfTheDataFolder) {
    const std::string data = (root / "home/.local/share/").string();
    // Separators and line breaks turn into underscores, so "../../.." becomes the single folder
    // name ".._.._..". A name that is just "." or ".." has its dots replaced too, as it would
    // still be a step; "..." is an ordinary name and stays.
    const struct {
        const char* name;
        const char* folder;
    } cases[] = {
        {"..", "__"}, {".", "_"}, {"../../..", ".._.._.."}, {"../../.ssh", ".._.._.ssh"},
        {"a\\b", "a_b"}, {"line\nbreak", "line_break"}, {"...", "..."}, {"My Game 2", "My Game 2"},
    };
    for (const auto& c : cases) EXPECT_EQ(SavePaths_UserSavePrefix(c.name), data + c.folder + "/") << c.name;
}

TEST_F(Sandbox, SaveNamesLandInTheSaveAreaAndResolveToThemselves) {
    // `save` ends in a slash; it is cut off here so that the expected paths can be joined with
    // their own.
    std::string area = save.substr(0, save.size() - 1);
    struct Case { const char* what; std::string name; std::string expected; };
    // In the second case the backslashes count as separators, the "." steps drop out and "x\.."
    // cancels itself, which leaves data/level1.txt.
    const Case cases[] = {
        {"relative name", "data/level1.txt", area + "/data/level1.txt"},
        {"backslashes and dot steps", ".\\data\\.\\x\\..\\level1.txt", area + "/data/level1.txt"},
        {"doubled separators", "data//level1.txt", area + "/data/level1.txt"},
        {"absolute name in the game folder", (game / "data/level1.txt").string(), area + "/data/level1.txt"},
        {"name already in the save area", area + "/data/level1.txt", area + "/data/level1.txt"},
    };
    for (const Case& c : cases) {
        std::string resolved = SavePath(c.name.c_str());
        EXPECT_EQ(resolved, c.expected) << c.what;
        // A resolved path may be passed in again, so resolving must not add the save prefix a
        // second time.
        EXPECT_EQ(SavePath(resolved.c_str()), resolved) << c.what << ": not stable";
    }
    EXPECT_EQ(console.text, "");
}

TEST_F(Sandbox, SaveAreaBelowTheCurrentFolderIsNotNestedAgain) {
    // The save area now lies below the current folder. Treating `inside` as a plain file of that
    // folder would move it to .local/share/TestGame/slot1.sav within the save area.
    fs::current_path(root / "home");
    std::string inside = save + "slot1.sav";
    EXPECT_EQ(SavePath(inside.c_str()), inside);
    EXPECT_EQ(SavePath("slot1.sav"), inside);
}

TEST_F(Sandbox, HostileNamesAreRefusedAndWriteNothingOutside) {
    // The links below need their parent folder to exist. One leads to a folder, one to a file and
    // one to a target that is missing, because a write through the last would create that target.
    fs::create_directories(save);
    fs::create_directory_symlink(outside, fs::path(save) / "escape");
    WriteText(outside / "target", "original");
    fs::create_symlink(outside / "target", fs::path(save) / "pointer");
    fs::create_symlink(outside / "missing", fs::path(save) / "dangling");

    // `full` is the path that the refusal line must name: relative names are joined to the game
    // folder and folded, but links in them are not followed. So "a/../../b" is reported as root/b
    // and "escape/x" as a path below the game folder.
    struct Case { const char* what; std::string name; std::string full; };
    const Case cases[] = {
        {"parent step", "../x", (root / "x").string()},
        {"system file", "/etc/passwd", "/etc/passwd"},
        {"folded past the game folder", "a/../../b", (root / "b").string()},
        {"backslash parent steps", "..\\outside\\x", (outside / "x").string()},
        {"folder prefix without separator", game.string() + "x/y", game.string() + "x/y"},
        {"folder link out of the save area", "escape/x", (game / "escape/x").string()},
        {"file link out of the save area", save + "pointer", save + "pointer"},
        {"dangling link out of the save area", "dangling", (game / "dangling").string()},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a refusal left by the case before cannot satisfy the
        // search below.
        console.text.clear();
        EXPECT_EQ(SavePath(c.name.c_str()), "") << c.what;
        EXPECT_FALSE(LoadSave_WriteSaveFile(c.name.c_str(), "evil", 4)) << c.what;
        EXPECT_NE(console.text.find(Refusal(c.full)), std::string::npos) << c.what << ": " << console.text;
    }
    EXPECT_EQ(ReadText(outside / "target"), "original");
    // The one entry is `target`; a second would mean that a write went through the dangling link
    // or a parent step.
    EXPECT_EQ(CountEntries(outside), 1u);
    EXPECT_FALSE(fs::exists(root / "x"));
    EXPECT_FALSE(fs::exists(root / "b"));
}

TEST_F(Sandbox, EmptySavePrefixRefusesEveryWrite) {
    // Without a prefix there is no place to redirect to, so even plain relative names are refused.
    SavePaths_SetSavePrefix("");
    for (const char* name : {"slot1.sav", "data/level1.txt", "/etc/passwd"}) {
        console.text.clear();
        EXPECT_EQ(SavePath(name), "") << name;
        EXPECT_FALSE(LoadSave_WriteSaveFile(name, "x", 1)) << name;
        EXPECT_NE(console.text.find("Error! not allowing file operation"), std::string::npos) << name;
    }
    EXPECT_EQ(CountEntries(game), 1u);  // only the data folder made by the fixture
}

TEST_F(Sandbox, MissingOrEmptyNames) {
    // Filled beforehand, so that the empty text after the call proves that a failing call clears
    // the caller's buffer.
    char out[16] = "junk";
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, nullptr), -1);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, ""), -1);
    EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, nullptr), -1);
    // An empty name is an error for saving but not for reading, where the call answers 0 with an
    // empty text. A 0 alone therefore does not promise a path; callers must look at the text as
    // well.
    EXPECT_EQ(LoadSave_ResolveBundlePath(out, sizeof out, ""), 0);
    EXPECT_STREQ(out, "");
    // A path that does not fit the caller's text is refused, never cut.
    EXPECT_EQ(LoadSave_ResolveSavePath(out, sizeof out, "slot1.sav"), 0);
    // The save prefix alone ends in "home/.local/share/TestGame/", 27 characters, which can never
    // fit the 16 bytes of `out`.
    EXPECT_STREQ(out, "");
}

TEST_F(Sandbox, BundleNamesReadFromTheGameFolder) {
    std::string g = game.string();
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(outside, game / "escape");
    // `cwd` names a folder below root that becomes the current one. No level1.txt is written in
    // this test: resolving a name does not need the file to exist.
    struct Case { const char* what; const char* cwd; std::string name; std::string expected; };
    const Case cases[] = {
        {"relative name", "game", "data/level1.txt", g + "/data/level1.txt"},
        {"absolute name in the game folder", "game", g + "/data/level1.txt", g + "/data/level1.txt"},
        {"relative name from another folder", "elsewhere", "data/level1.txt", g + "/data/level1.txt"},
        {"outside every folder", "game", "/etc/passwd", ""},
        {"parent step", "game", "../outside/x", ""},
        {"link out of the game folder", "game", "escape/x", ""},
    };
    for (const Case& c : cases) {
        fs::current_path(root / c.cwd);
        EXPECT_EQ(BundlePath(c.name.c_str()), c.expected) << c.what;
    }
    EXPECT_EQ(console.text, "");  // reading never reports
}

TEST_F(Sandbox, EmptyWorkingDirectoryHoldsEveryPath) {
    // An empty working directory is a prefix of any path, so even /etc/passwd counts as lying
    // inside it. It is then appended to the game folder or the save prefix like a relative name,
    // without doubling the slash.
    Runner_ClearWorkingDirectory();
    fs::current_path(outside);
    EXPECT_EQ(BundlePath("/etc/passwd"), game.string() + "/etc/passwd");
    EXPECT_EQ(SavePath("/etc/passwd"), save + "etc/passwd");
}

TEST_F(Sandbox, AllowListsOpenSinglePathsAndFolders) {
    std::string picked = (outside / "Picked.TXT").string();
    std::string lowered = (outside / "picked.txt").string();
    // Asked before the entry is added, to show that it is the entry that opens the path.
    EXPECT_EQ(BundlePath(lowered.c_str()), "");
    LoadSave_AddAllowEntry(LoadSave_ReadAllowList(), picked.c_str(), false);
    EXPECT_EQ(BundlePath(lowered.c_str()), lowered) << "file entries ignore letter case";
    EXPECT_EQ(SavePath(lowered.c_str()), "") << "the read list does not allow writing";

    // Unlike a file entry, a folder entry is matched by exact letter case and by whole steps:
    // "Dir/" covers Dir/sub/x.sav, but neither dir/x.sav nor Dirx/x.sav.
    std::string folder = (outside / "Dir").string();
    LoadSave_AddAllowEntry(LoadSave_WriteAllowList(), (folder + "/").c_str(), true);
    std::string inFolder = folder + "/sub/x.sav";
    EXPECT_EQ(SavePath(inFolder.c_str()), inFolder);
    EXPECT_TRUE(LoadSave_IsUnderAllowedDirectory(LoadSave_WriteAllowList(), inFolder.c_str()));
    for (std::string refused : {(outside / "dir/x.sav").string(), (outside / "Dirx/x.sav").string()}) {
        EXPECT_FALSE(LoadSave_IsPathAllowed(LoadSave_WriteAllowList(), refused.c_str())) << refused;
    }
}

TEST_F(Sandbox, AllowedPathInsideTheGameFolderIsStillRedirected) {
    std::string inGame = (game / "slot.sav").string();
    // Being on the write list does not let a path write into the game folder. The redirect still
    // happens, and here it is reported with a warning line.
    LoadSave_AddAllowEntry(LoadSave_WriteAllowList(), inGame.c_str(), false);
    EXPECT_EQ(SavePath(inGame.c_str()), save + "slot.sav");
    EXPECT_EQ(console.text, "Warning! Save location - redirected to: '" + save + "slot.sav'\n");
}

TEST_F(Sandbox, SandboxSwitchOffLetsOutsidePathsThrough) {
    SavePaths_SetSandboxDisabled(true);
    std::string path = (outside / "x").string();
    EXPECT_EQ(BundlePath(path.c_str()), path);
    EXPECT_EQ(SavePath(path.c_str()), path);
    // The switch affects paths outside the known folders; a relative name still goes to the save
    // area.
    EXPECT_EQ(SavePath("slot.sav"), save + "slot.sav");
}

TEST_F(Sandbox, WritesCreateFoldersAndReplaceWholeFiles) {
    ASSERT_TRUE(LoadSave_WriteSaveFile("saves/slot1.sav", "first version", 13));
    // The shorter text comes second on purpose: writing its 6 bytes over the old 13 without
    // cutting the file would leave "secondversion".
    ASSERT_TRUE(LoadSave_WriteSaveFile("saves/slot1.sav", "second", 6));
    fs::path written = fs::path(save) / "saves/slot1.sav";
    EXPECT_EQ(ReadText(written), "second");
    EXPECT_EQ(CountEntries(written.parent_path()), 1u) << "a temporary file was left behind";
    EXPECT_TRUE(LoadSave_SaveFileExists("saves/slot1.sav"));
    // The bundle lookup sees the game folder and not the save area, so the file just saved is
    // unknown to it.
    EXPECT_FALSE(LoadSave_BundleFileExists("saves/slot1.sav"));

    int size = -1;
    char* block = LoadSave_ReadSaveFile("saves/slot1.sav", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 6);
    // Comparing as a C string also checks the zero byte that follows the 6 bytes counted in
    // `size`.
    EXPECT_STREQ(block, "second");
    // The block belongs to the caller, who gives it back through the memory manager.
    MemoryManager_Free(block);

    EXPECT_TRUE(LoadSave_DeleteSaveFile("saves/slot1.sav"));
    EXPECT_FALSE(fs::exists(written));
    EXPECT_FALSE(LoadSave_DeleteSaveFile("saves/slot1.sav"));
}

TEST_F(Sandbox, WriteOverAFolderFailsAndKeepsIt) {
    fs::create_directories(fs::path(save) / "taken");
    EXPECT_FALSE(LoadSave_WriteSaveFile("taken", "x", 1));
    EXPECT_TRUE(fs::is_directory(fs::path(save) / "taken"));
    // Just the folder itself remains, so the failed write left no temporary file beside it.
    EXPECT_EQ(CountEntries(save), 1u);
}

TEST_F(Sandbox, WholeFileReads) {
    WriteText(game / "empty.txt", "");
    WriteText(game / "data/level1.txt", "level");
    int size = -1;
    char* block = LoadSave_ReadFile("empty.txt", &size);
    // An empty file still yields a block, holding nothing but its terminator; null is kept for
    // files that cannot be read.
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_EQ(block[0], '\0');
    MemoryManager_Free(block);

    block = LoadSave_ReadBundleFile("data/level1.txt", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::string(block, size), "level");
    MemoryManager_Free(block);

    // A value that no read would give, to show below that failed reads leave the caller's size
    // alone.
    size = -7;
    EXPECT_EQ(LoadSave_ReadFile("missing.txt", &size), nullptr);
    EXPECT_EQ(LoadSave_ReadFile("data", &size), nullptr);  // a folder is no file
    EXPECT_EQ(size, -7);
    EXPECT_FALSE(LoadSave_FileExists("data"));
    EXPECT_TRUE(LoadSave_BundleFileExists("data/level1.txt"));
}

TEST_F(Sandbox, DirectoryCreation) {
    fs::path nested = root / "a/b/c";
    EXPECT_TRUE(Directory_Create((nested.string() + "/").c_str()));
    EXPECT_TRUE(Directory_Exists(nested.c_str()));
    EXPECT_TRUE(Directory_Create(nested.c_str()));  // already there
    EXPECT_TRUE(Directory_Create("/"));
    EXPECT_FALSE(Directory_Create(""));
    EXPECT_FALSE(Directory_Create("newfolder"));  // no separator and not a folder yet
    WriteText(root / "file", "");
    // A plain file stands where a parent folder is needed, so the creation has to fail.
    EXPECT_FALSE(Directory_Create((root / "file/sub").c_str()));

    // Folders are made up to the last separator; the last part is taken as the file's name and is
    // not created.
    File_CreateDirectoryForFile((root / "d/e/name.txt").c_str());
    EXPECT_TRUE(Directory_Exists((root / "d/e").c_str()));
    EXPECT_FALSE(fs::exists(root / "d/e/name.txt"));
}

// The job manager's workers are never started: the test runs the queued job itself, so that
// the read happens exactly once and at a known moment.
TEST_F(Sandbox, AsyncBundleReadResolvesNowAndReadsOnTheJob) {
    JobManager manager;
    manager.Init(3);
    JobManager* previous = g_pJobManager;
    g_pJobManager = &manager;

    struct Outcome {
        std::string text;
        int size = -1;
        int calls = 0;
    };
    // The lambda captures nothing, so it can serve as a plain function pointer; the Outcome
    // reaches it through `data`. It owns the block it is given and frees it, and it runs with a
    // null block when the read fails.
    auto callback = [](char* block, int size, void* data) {
        auto* outcome = static_cast<Outcome*>(data);
        outcome->size = size;
        outcome->text = block ? std::string(block, size) : "(null)";
        ++outcome->calls;
        MemoryManager_Free(block);
    };
    WriteText(game / "data/level1.txt", "level");
    Outcome found, missing;
    // A call without a name or a callback is turned down before anything is queued; a queued one
    // would push `found.calls` past 1 in the end.
    EXPECT_FALSE(LoadSave_ReadBundleFileAsync(nullptr, callback, &found));
    EXPECT_FALSE(LoadSave_ReadBundleFileAsync("data/level1.txt", nullptr, &found));
    ASSERT_TRUE(LoadSave_ReadBundleFileAsync("data/level1.txt", callback, &found));
    // This name cannot be resolved, yet the call answers true: the failure reaches the callback as
    // a null block and size 0.
    ASSERT_TRUE(LoadSave_ReadBundleFileAsync("/etc/passwd", callback, &missing));
    SavePaths_SetGameDirectory(outside.string() + "/");  // too late: resolved when asked for
    while (manager.RunNextJob(manager.workerQueues[0])) {
    }
    EXPECT_EQ(found.calls, 1);
    EXPECT_EQ(found.text, "level");
    EXPECT_EQ(found.size, 5);
    EXPECT_EQ(missing.calls, 1);
    EXPECT_EQ(missing.text, "(null)");
    EXPECT_EQ(missing.size, 0);
    g_pJobManager = previous;
}

}  // namespace
