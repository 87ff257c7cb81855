/*
 * Brings the game file into memory and keeps it, with the debug symbols beside it, in one global
 * state. RunnerLoadGame settles the path, derives the folders from it, loads the options and
 * symbols, then reads the file and publishes the image only once its container has been checked.
 * Failure to get a usable game file ends the process, while missing or misfitting symbols are
 * simply left out. GameData_Free undoes it all, first clearing what refers to the images and then
 * freeing them.
 */
#include "core/datafile/GameData.h"

#include "core/datafile/ContainerCheck.h"
#include "core/datafile/LinkTable.h"
#include "core/startup/OptionsIni.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "core/frame/Window.h"
#include "core/services/Dialogs.h"
#include "data/files/LoadSave.h"
#include "data/files/SavePaths.h"
#include "platform/files/FileSystem.h"
#include "runtime/code/Code.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/interpreter/Breakpoints.h"
#include "runtime/interpreter/CodeRecords.h"
#include "runtime/interpreter/DebugSymbols.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/code/WorkingDirectory.h"

#include <climits>
#include <cstdio>
#include <optional>
#include <string>

GameDataState g_GameData;

namespace {

// Empty means not worked out yet; Run_GetGameDirectory fills it on demand.
std::string s_gameDirectory;

constexpr uint32_t kFormTag = ChunkTag("FORM");
constexpr uint32_t kFormTagSwapped = ChunkTag("MROF");

// The chunks of a debug-symbol file that the runner keeps; a file whose chunks do not fit is
// dropped whole.
void ReadDebugSymbols(uint8_t* image, uint32_t size) {
    GameDataView file(image, size);
    GameDataState& g = g_GameData;
    DebugSymbolTable symbols;
    // The bounds test comes first because the size word at offset 4 is read straight after it. The
    // sum is made in 64 bits so that a huge stated size cannot wrap into a match.
    if (!file.Contains(0, 8) || file.U32(4) + uint64_t(8) != size) {
        MemoryManager_Free(image);
        return;
    }
    uint64_t at = 8;
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        StartupLog->Output("Process Chunk: %s   %d\n", ChunkTagText(chunk.tag).text, int(chunk.length));
        if (chunk.length == 0) continue;
        if (chunk.tag == ChunkTag("DBGI")) {
            symbols.codeMapCount = chunk.TableCount(0);
            symbols.codeMapOffset = chunk.offset + 4;
            // The second table starts behind the first, so its place depends on the first count.
            // With 3 map entries, `records` is 4 + 3 * 4 = 16: the record count stands at payload
            // offset 16 and the records begin at 20.
            const uint64_t records = 4 + uint64_t(symbols.codeMapCount) * 4;
            symbols.recordCount = chunk.TableCount(records);
            symbols.recordsOffset = uint32_t(chunk.offset + records + 4);
        } else if (chunk.tag == ChunkTag("SCPT")) {
            symbols.textCount = chunk.TableCount(0);
            symbols.textsOffset = chunk.offset + 4;
        } else if (chunk.tag == ChunkTag("INST")) {
            chunk.TableCount(0);
            g.debugInstancesOffset = chunk.offset;
        }
    }
    // The instance offset was written to the global state during the walk, so it has to be taken
    // back here; the other values are only in the local table.
    if (file.Failed()) {
        g.debugInstancesOffset = 0;
        MemoryManager_Free(image);
        return;
    }
    // From here g_GameData owns the block and GameData_Free releases it. VM_DebugSymbols only
    // borrows it.
    g.debugImage = image;
    g.debugSize = size;
    symbols.image = image;
    symbols.size = size;
    VM_DebugSymbols = symbols;
}

// Symbols are optional: without the file, or when it cannot be read, the game loads without them.
void LoadDebugSymbols(const std::string& gamePath) {
    const std::string path = DebugInfo_PathFor(gamePath);
    if (!LoadSave_BundleFileExists(path.c_str())) return;
    int size = 0;
    char* image = LoadSave_ReadBundleFile(path.c_str(), &size);
    if (image) ReadDebugSymbols(reinterpret_cast<uint8_t*>(image), uint32_t(size));
}

// The working folder, the game folder and the file sandbox all start from the game file.
void SetGameFolders(const std::string& gamePath) {
    Runner_SetWorkingDirectory(gamePath.c_str());
    // The remembered folder has to go before it is asked for again, or the sandbox would get the
    // folder of an earlier path. The new one is worked out from g_GameFilePath, not from the
    // parameter, so callers set that global first.
    Run_ForgetGameDirectory();
    SavePaths_SetGameDirectory(Run_GetGameDirectory());
}

// Names what is wrong with a game file that cannot be read, before any reader tries it: the
// sandbox would otherwise take the blame, and opening a pipe would block the runner for ever.
bool ExplainUnreadableGameFile(const std::string& path) {
    char resolved[PATH_MAX];
    LoadSave_ResolveBundlePath(resolved, sizeof resolved, path.c_str());
    // Indexed by the result of the file check, so the order must follow that enumeration. The null
    // entry stands for a file with nothing wrong.
    static constexpr const char* kReasons[] = {nullptr, "does not exist", "is not a plain file", "cannot be read"};
    const char* reason = kReasons[int(platform::FileSystem_CheckPlainFile(resolved))];
    if (reason) g_ReleaseConsole->Output("The game file %s %s\n", path.c_str(), reason);
    return reason != nullptr;
}

// Never returns, so callers go on without a branch of their own, such as using the image after the
// null test.
[[noreturn]] void FailToFindGame() {
    g_ReleaseConsole->Output("FAILED to load File %s\n", g_GameFilePath.c_str());
    char text[PATH_MAX + 64];
    std::snprintf(text, sizeof text, "Unable to find game!!: %s", g_GameFilePath.c_str());
    Win32_MessageBoxTopmost(text);
    Runner_ExitProcess(1);
}

}  // namespace

uint8_t* RunnerLoadGame() {
    StartupLog->Output("RunnerLoadGame: %s\n", g_GameFilePath.c_str());

    LinkTable_Load();

    bool inBundle = true;
    if (!g_GameFilePath.empty()) {
        SetGameFolders(g_GameFilePath);
        if (ExplainUnreadableGameFile(g_GameFilePath)) FailToFindGame();
        // Decides which of the two readers fetches the file below. A path chosen in the dialog
        // skips this test and goes to the bundle reader.
        inBundle = LoadSave_BundleFileExists(g_GameFilePath.c_str());
        if (!inBundle) StartupLog->Output("not in bundle\n");
    } else {
        g_ReleaseConsole->Output("No game file: -game names none and %s does not exist\n", Run_DefaultGameFilePath().c_str());
        // Without a display there is nobody to ask.
        const std::optional<std::string> chosen = g_RunnerSettings.headless ? std::nullopt : Dialog_ChooseGameFile();
        // An empty result means either a headless run, where no dialog is opened, or a dialog that
        // gave no file.
        if (!chosen) Runner_ExitProcess(1);
        StartupLog->Output("RunnerLoadGame() - %s\n", chosen->c_str());
        // Set before SetGameFolders, which reads this global to find the game folder.
        g_GameFilePath = *chosen;
        SetGameFolders(g_GameFilePath);
    }
    StartupLog->Output("TVG Game launching. Game file: %s\n", g_GameFilePath.c_str());

    OptionsIni_LoadBeside(g_GameFilePath);
    VM_TraceScripts = g_RunnerSettings.trace;
    LoadDebugSymbols(g_GameFilePath);

    StartupLog->Output("Reading File %s\n", g_GameFilePath.c_str());
    int size = 0;
    char* image = inBundle ? LoadSave_ReadBundleFile(g_GameFilePath.c_str(), &size)
                           : LoadSave_ReadSaveFile(g_GameFilePath.c_str(), &size);
    if (!image) FailToFindGame();
    // A file that was read but holds nothing gets its own message, ahead of the container check's
    // more technical one.
    if (size == 0) {
        g_ReleaseConsole->Output("The game file %s is empty\n", g_GameFilePath.c_str());
        Runner_ExitProcess(1);
    }
    StartupLog->Output("Loaded File %s(%d)\n", g_GameFilePath.c_str(), size);

    // A damaged container is told as what it is, before any reader or script error could take it
    // for something else.
    const std::string damage = GameData_CheckContainer(reinterpret_cast<const uint8_t*>(image), uint32_t(size));
    if (!damage.empty()) {
        g_ReleaseConsole->Output("The game file %s is damaged: %s\n", g_GameFilePath.c_str(), damage.c_str());
        Runner_ExitProcess(1);
    }
    // Published only after the check, and owned by g_GameData from here on. The returned pointer
    // is this same block, so the caller must not free it.
    g_GameData.image = reinterpret_cast<uint8_t*>(image);
    g_GameData.size = uint32_t(size);
    GameDataView file(g_GameData.image, g_GameData.size);
    if (file.Contains(0, 4) && (file.U32(0) == kFormTag || file.U32(0) == kFormTagSwapped)) {
        StartupLog->Output("IFF wad found\n");
    }
    return g_GameData.image;
}

std::string DebugInfo_PathFor(const std::string& gamePath) {
    // Without a separator find_last_of gives npos, and adding 1 wraps it to 0, the start of the
    // name.
    const size_t nameStart = gamePath.find_last_of("/\\") + 1;
    const size_t dot = gamePath.rfind('.');
    // A dot counts only inside the file name. In "/games.v2/data" the name starts at 10 and the
    // dot is at 6, so the whole path is kept and becomes "/games.v2/data.tvdebug"; "data.bin"
    // becomes "data.tvdebug".
    const size_t end = dot != std::string::npos && dot >= nameStart ? dot : gamePath.size();
    return gamePath.substr(0, end) + ".tvdebug";
}

// The returned reference is to the remembered string itself, so its text changes when the folder
// is forgotten and worked out again.
const std::string& Run_GetGameDirectory() {
    if (s_gameDirectory.empty()) {
        // A backslash is looked for only when the path has no '/'. The result ends in '/' in
        // either case: "C:\game\data.bin" gives "C:\game/".
        size_t separator = g_GameFilePath.rfind('/');
        if (separator == std::string::npos) separator = g_GameFilePath.rfind('\\');
        s_gameDirectory = separator == std::string::npos ? "/" : g_GameFilePath.substr(0, separator) + "/";
    }
    return s_gameDirectory;
}

void Run_ForgetGameDirectory() { s_gameDirectory.clear(); }

void GameData_Free() {
    // The code records refer to the image, so they are cleared while it still exists.
    CodeRecords_Clear();
    // Breakpoints stand in the code that is freed, and line tables over its texts.
    VM_ResetBreakpoints();
    DebugSymbols_Clear();
    MemoryManager_Free(g_GameData.image);
    MemoryManager_Free(g_GameData.debugImage);
    // Also resets the image pointer, after which GameData_Contains answers false for every
    // address.
    g_GameData = GameDataState();
}
