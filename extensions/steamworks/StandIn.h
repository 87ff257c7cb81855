#pragma once

// What the stand-in's files share: the runner's table, the settings, the answers that wait for
// steam_update, the call log, the helpers that read arguments and build results, and the shape of
// an exported function. The session, boards, achievements and stats live in SteamStandIn.cpp, the
// lobbies, packets and chat in SteamLobbyCalls.cpp, the music player in SteamMusicCalls.cpp, the
// avatar and screenshots in SteamImageCalls.cpp, the cloud files in SteamCloudCalls.cpp, the
// controllers in SteamInputCalls.cpp, the workshop in SteamWorkshopCalls.cpp.
#include "RunnerInterface.h"
#include "SteamMusic.h"
#include "SteamStore.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace standin {

inline constexpr int32_t kSteamSubtype = 69;
inline constexpr double kDefaultAppId = 480;

// The switches, read once per session.
struct Settings {
    std::string personaName = "Player";
    double userId = 0;
    double appId = kDefaultAppId;
    int refuseCalls = 0;     // the next N asynchronous calls are refused
    bool failAnswers = false;  // answers carry "status"/"success" 0
    int holdUpdates = 0;     // answers wait this many further steam_update calls
    bool emptyStore = false;   // start from nothing, whatever the save area holds
    std::string callLog;     // JSON lines of every call, when set
    std::vector<LeaderboardEntry> friends;  // the user's friends, each with one score for every board
    int64_t userId64 = 0;    // the user's id as the service hands it out, all 64 bits
    bool notInitialised = false;  // the service did not start: steam_initialised answers false
    bool notLoggedOn = false;     // the user is offline: steam_is_user_logged_on answers false
    std::string lobbies;          // lobbies that other players made, as [[id, creator]...]
    int fakePeers = 0;            // made-up members that join the user's lobby
    int peersLeaveAfter = 0;      // updates after which they leave; 0: they stay
    int musicStatus = steam_music::kPlaybackIdle;  // the music player's state at start
    bool avatarReady = false;      // the user's avatar is there at the first ask, no answer needed
    bool avatarFails = false;      // the avatar's answer carries "success" 0
    bool avatarNoSize = false;     // the avatar's size is unknown (undefined)
    double cloudQuota = 0;         // the bytes that the cloud files may take together
    int inputControllers = 0;      // made-up controllers that Steam Input lists
    bool glyphMissing = false;     // the glyph path names a file that is not there
    int workshopItems = 0;         // items of other players that the user has subscribed to
};

extern TVRunnerInterface s_runner;
extern Settings s_settings;
// Bytes that the call sends, as hexadecimal pairs, for the next line of the call log.
extern std::string s_logData;

void SetReal(RValue& result, double value);
void SetText(RValue& result, const char* text);
// A 64-bit integer result, built through a struct member: the table makes no such value directly.
void SetInt64(RValue& result, int64_t value);
std::string TextArg(int argc, RValue* args, int i);
double RealArg(int argc, RValue* args, int i);
void LogCall(const char* name, int argc, RValue* args, RValue& result);
// An asynchronous call: its request id, or -1 when the call is refused.
double Request(const std::function<void(int32_t map, double id)>& fill);
// An answer posted at once, from inside steam_update.
void Post(const std::function<void(int32_t map)>& fill);
void AddText(int32_t map, const char* key, const std::string& value);
void AddReal(int32_t map, const char* key, double value);
void AddId(int32_t map, const char* key, int64_t id);

// The lobbies' part of a session: made afresh from the settings, and their two turns in each
// steam_update, before the answers (packets sent earlier arrive) and after them (the made-up peers
// act).
void Lobbies_Start();
void Lobbies_DeliverPackets();
void Lobbies_StepPeers();
// A member's persona name: the user's, a made-up peer's, or none.
std::string Lobbies_PersonaOf(int64_t id);
// The music player as the settings start it.
void Music_Start();
// The cloud files' part of a session: files written since the last steam_update are not persisted
// yet; each update persists them.
void Cloud_Start();
void Cloud_Update();
// The avatar and the screenshots as the settings start them.
void Images_Start();
// The workshop's items as the settings start them.
void Workshop_Start();

// Whether a name that a script gives for a file of the store stays inside the store's folder: not
// empty, no path separator (so no absolute path), not "." or "..".
bool SafeFileName(const std::string& name);
// The path of a file inside a folder of the store in the save area, made when missing; "" when
// the save area is unknown or the folder cannot be made.
std::string StoreFolderFile(const char* folder, const std::string& name);
// The bytes of a file, at most `limit` of them; false when it cannot be read.
bool ReadFileBytes(const std::string& path, size_t limit, std::string* bytes);
// Writes the bytes to a temporary file beside the path's folder and puts it in the path's place.
bool WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace standin

#define STEAM_EXPORT extern "C++" __attribute__((visibility("default")))

// Every exported function logs its call once it has its result.
#define STEAM_FUNCTION(name)                                                                 \
    static void name##_body(RValue& result, int argc, RValue* args);                          \
    STEAM_EXPORT void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {  \
        name##_body(result, argc, args);                                                      \
        standin::LogCall(#name, argc, args, result);                                          \
    }                                                                                         \
    static void name##_body([[maybe_unused]] RValue& result, [[maybe_unused]] int argc,       \
                            [[maybe_unused]] RValue* args)
