#include "core/datafile/GameData.h"

#include <algorithm>

#include "core/startup/BuiltinRegistration.h"
#include "core/variables/RunnerGlobals.h"
#include "core/startup/RunnerSettings.h"
#include "core/instances/InstanceCommands.h"
#include "core/rooms/RoomTable.h"
#include "layers/Layers.h"
#include "runtime/diagnostics/Console.h"

namespace {

// Offsets in the general header's payload.
constexpr uint32_t kDebugDisabled = 0;
constexpr uint32_t kFormatVersion = 1;
constexpr uint32_t kConfigurationName = 8;
constexpr uint32_t kLastInstanceId = 12;
constexpr uint32_t kLastTileId = 16;
constexpr uint32_t kGameId = 20;
constexpr uint32_t kGuid = 24;
constexpr uint32_t kGameName = 40;
constexpr uint32_t kMajorVersion = 44;
constexpr uint32_t kWindowWidth = 60;
constexpr uint32_t kWindowHeight = 64;
constexpr uint32_t kInfoFlags = 68;
// The game speed lives in the first word of the block after the info flags that nothing else
// reads; the writer of data files puts it there.
constexpr uint32_t kGameSpeed = 72;
constexpr uint32_t kDisplayName = 100;
constexpr uint32_t kActiveTargets = 104;
constexpr uint32_t kFunctionClassifications = 112;
constexpr uint32_t kSteamAppId = 120;
constexpr uint32_t kDebuggerPort = 124;

// Where the room order starts: the header grew a field with most format versions.
uint32_t RoomOrderOffset(uint8_t version) {
    if (version < 8) return 44;
    if (version < 10) return 100;
    static constexpr uint32_t kByVersion[] = {104, 112, 120, 124};
    return version < 14 ? kByVersion[version - 10] : 128;
}

std::string CopyString(GameDataChunk& chunk, uint32_t at, const char* fallback) {
    const char* text = chunk.file->String(chunk.U32(at));
    return text ? text : fallback;
}

uint64_t ReadU64(GameDataChunk& chunk, uint32_t at) { return chunk.U32(at) | uint64_t(chunk.U32(at + 4)) << 32; }

// The largest window side: the largest texture a device takes, since the back buffer and the
// application surface are made at the window's size.
constexpr int32_t kMaxWindowSide = 16384;

// Window sides come from outside: every later computation (centring, fitting, surfaces) may
// then assume a positive size that leaves room for arithmetic.
int32_t WindowSide(int32_t side) { return std::clamp(side, 1, kMaxWindowSide); }

void ReadWindow(GameDataChunk& chunk) {
    GameDataState& g = g_GameData;
    g.windowWidth = WindowSide(chunk.I32(kWindowWidth));
    g.windowHeight = WindowSide(chunk.I32(kWindowHeight));
    g.infoFlags = chunk.U32(kInfoFlags);
    if (g_RunnerSettings.inAWindow) g.infoFlags &= ~HEADER_FLAG_FULLSCREEN;
}

}  // namespace

void GameData_ReadHeader(GameDataChunk& chunk) {
    GameDataState& g = g_GameData;
    g.headerOffset = chunk.offset;
    g.debugDisabled = chunk.U8(kDebugDisabled);
    g.formatVersion = chunk.U8(kFormatVersion);
    const uint8_t v = g.formatVersion;
    g.configurationName = CopyString(chunk, kConfigurationName, "Default");
    g.gameName = CopyString(chunk, kGameName, "");
    g.gameId = chunk.I32(kGameId);
    if (v >= 10) g.displayName = CopyString(chunk, kDisplayName, "");
    if (v >= 11) g.activeTargets = ReadU64(chunk, kActiveTargets);
    g.functionClassifications = v >= 12 ? ReadU64(chunk, kFunctionClassifications) : ~uint64_t(0);
    if (v >= 13) g.steamAppId = chunk.U32(kSteamAppId);
    if (v >= 14) g.debuggerPort = chunk.U32(kDebuggerPort);
    if (v >= 8) {
        ReadWindow(chunk);
        if (g.infoFlags & HEADER_FLAG_SAFE_EXTERNALS) g_RunnerSettings.safeExternals = true;
        g.gameSpeed = chunk.I32(kGameSpeed);
        ApplicationSurface_SetStartSize(g.windowWidth, g.windowHeight);
    }
    g.version15 = v >= 15;
    StartupLog->Output("InitOVLFunctions\n");
    GameData_ReadVersion2(chunk);
    Runner_RegisterBuiltins();
}

void GameData_ReadVersion2(GameDataChunk& chunk) {
    g_GameData.version2 = chunk.I32(kMajorVersion) >= 2;
    // Major, minor, release and build, one after the other, where the header holds them all.
    const bool hasVersion = chunk.Has(kMajorVersion, 16);
    for (uint64_t i = 0; i < 4; ++i) g_GameData.gameVersion[i] = hasVersion ? chunk.I32(kMajorVersion + 4 * i) : 0;
    Console_SetGameDataVersion2(g_GameData.version2);
}

bool GameData_ReadGeneral(GameDataChunk& chunk) {
    GameDataState& g = g_GameData;
    g.headerOffset = chunk.offset;
    g.formatVersion = chunk.U8(kFormatVersion);
    g.gameId = chunk.I32(kGameId);
    for (uint32_t i = 0; i < 4; ++i) g.guid[i] = chunk.U32(kGuid + 4 * i);
    Instance_SetLastId(chunk.I32(kLastInstanceId));
    Tile_SetLastId(chunk.I32(kLastTileId));
    if (g.formatVersion >= 8) ReadWindow(chunk);

    const uint32_t orderAt = RoomOrderOffset(g.formatVersion);
    const uint32_t count = chunk.TableCount(orderAt);
    std::vector<int32_t> order(count);
    for (uint32_t i = 0; i < count; ++i) order[i] = chunk.I32(orderAt + 4 + uint64_t(i) * 4);
    Room_LoadOrder(order);
    return true;
}
