// The offline stand-in for the online service: the game's steam_* functions answer from a local
// store of leaderboards, achievements and stats, as a user who is always logged on. Asynchronous
// calls return a request id at once and their answers arrive, as Async Steam events, only through
// steam_update. Test switches (package options, overridden by the environment; see README.md)
// refuse calls, fail answers, hold answers back, start from an empty store and log every call; a
// list of made-up friends stands beside the user on every board.

#include "RunnerInterface.h"
#include "SteamLobbies.h"
#include "SteamMusic.h"
#include "SteamStore.h"

#include <json-c/json.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#define STEAM_EXPORT extern "C++" __attribute__((visibility("default")))

namespace {

constexpr char kPackage[] = "Steamworks";
constexpr char kStoreFile[] = "steamworks.json";
constexpr int32_t kSteamSubtype = 69;
constexpr char kDefaultUserId[] = "76561197960265729";
constexpr double kDefaultAppId = 480;
constexpr char kLanguage[] = "english";
constexpr int kMaxFakePeers = 8;
// The made-up peers' ids follow the user's; a peer's cursor packet, every third update.
constexpr int64_t kPeerIdOffset = 1000, kListedOwnerOffset = 2000;
constexpr int kPeerCursorPeriod = 3;
constexpr uint8_t kPingPacket = 10, kCursorPacket = 12;
constexpr uint32_t kPeerCursorColour = 0x40A0FF;
constexpr uint16_t kPeerCursorX = 300, kPeerCursorY = 200;
// Lobby ids of the user's own lobbies start here, as the service's ids are large numbers.
constexpr int64_t kFirstLobbyId = 109775240000000001;
// The test switch that names an answer to post at the next steam_update; it is read afresh at
// each update and cleared once posted, so a test can set it while the game runs.
constexpr char kPostAnswerVariable[] = "STEAMWORKS_POST_ANSWER";

TVRunnerInterface s_runner;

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
};
Settings s_settings;

// An answer waiting for steam_update; it builds its map when it is delivered.
struct Answer {
    int updatesLeft;
    std::function<void(int32_t map)> fill;
};
std::deque<Answer> s_answers;
double s_nextRequest = 1;

SteamStore s_store;
bool s_storeLoaded = false;
SteamLobbies s_lobbies;

struct MusicPlayer {
    bool enabled = true;
    int status = steam_music::kPlaybackIdle;
    double volume = 1;
};
MusicPlayer s_music;

// An option of the package, or the environment variable that overrides it.
std::string Option(const char* option, const char* variable, const char* fallback) {
    if (const char* value = std::getenv(variable)) return value;
    if (s_runner.ExtensionOptionText) {
        const char* value = s_runner.ExtensionOptionText(kPackage, option);
        if (value && *value) return value;
    }
    return fallback;
}

double Number(const std::string& text, double fallback) {
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    return end != text.c_str() ? value : fallback;
}

// A user id: a whole number of up to 64 bits; anything else is named and gives the default.
int64_t UserId(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || text[0] == '-') {
        s_runner.DebugConsoleOutput("Steamworks stand-in: the user id %s is no 64-bit number\n", text.c_str());
        return int64_t(std::strtoull(kDefaultUserId, nullptr, 10));
    }
    return int64_t(value);
}

// The friends' option: a JSON list of [name, score] pairs. Anything else is named on the console
// and gives no friends.
std::vector<LeaderboardEntry> Friends(const std::string& text, double userId) {
    std::vector<LeaderboardEntry> friends;
    if (text.empty()) return friends;
    json_object* root = json_tokener_parse(text.c_str());
    const size_t count = json_object_is_type(root, json_type_array) ? json_object_array_length(root) : 0;
    for (size_t i = 0; i < count; ++i) {
        json_object* pair = json_object_array_get_idx(root, i);
        json_object* name = json_object_is_type(pair, json_type_array) && json_object_array_length(pair) == 2
                                ? json_object_array_get_idx(pair, 0)
                                : nullptr;
        json_object* score = name ? json_object_array_get_idx(pair, 1) : nullptr;
        if (!json_object_is_type(name, json_type_string) ||
            !(json_object_is_type(score, json_type_int) || json_object_is_type(score, json_type_double))) {
            friends.clear();
            break;
        }
        // Ids of their own, next to the user's.
        friends.push_back({json_object_get_string(name), userId + double(i + 1), json_object_get_double(score)});
    }
    if (friends.size() != count || !json_object_is_type(root, json_type_array)) {
        s_runner.DebugConsoleOutput("Steamworks stand-in: friends must be a list of [name, score] pairs, not %s\n",
                                    text.c_str());
    }
    json_object_put(root);
    return friends;
}

void ReadSettings() {
    Settings& s = s_settings;
    s.personaName = Option("persona_name", "STEAMWORKS_PERSONA_NAME", "Player");
    s.userId64 = UserId(Option("user_id", "STEAMWORKS_USER_ID", kDefaultUserId));
    s.userId = double(s.userId64);
    s.appId = Number(Option("app_id", "STEAMWORKS_APP_ID", ""), kDefaultAppId);
    s.refuseCalls = int(Number(Option("refuse_calls", "STEAMWORKS_REFUSE_CALLS", "0"), 0));
    s.failAnswers = Number(Option("fail_answers", "STEAMWORKS_FAIL_ANSWERS", "0"), 0) != 0;
    s.holdUpdates = int(Number(Option("hold_updates", "STEAMWORKS_HOLD_UPDATES", "0"), 0));
    s.emptyStore = Number(Option("empty_store", "STEAMWORKS_EMPTY_STORE", "0"), 0) != 0;
    s.callLog = Option("call_log", "STEAMWORKS_CALL_LOG", "");
    s.notInitialised = Number(Option("not_initialised", "STEAMWORKS_NOT_INITIALISED", "0"), 0) != 0;
    s.notLoggedOn = Number(Option("not_logged_on", "STEAMWORKS_NOT_LOGGED_ON", "0"), 0) != 0;
    s.lobbies = Option("lobbies", "STEAMWORKS_LOBBIES", "");
    s.fakePeers = std::clamp(int(Number(Option("fake_peers", "STEAMWORKS_FAKE_PEERS", "0"), 0)), 0, kMaxFakePeers);
    s.peersLeaveAfter = std::max(0, int(Number(Option("peers_leave_after", "STEAMWORKS_PEERS_LEAVE_AFTER", "0"), 0)));
    s.musicStatus = int(Number(Option("music_status", "STEAMWORKS_MUSIC_STATUS", "3"), steam_music::kPlaybackIdle));
    s.friends = Friends(Option("friends", "STEAMWORKS_FRIENDS", ""), s.userId);
}

std::string StorePath() {
    char path[4096];
    return s_runner.SavePath && s_runner.SavePath(path, int32_t(sizeof path), kStoreFile) ? path : "";
}

// The store is read on first use, once the save area is known.
SteamStore& Store() {
    if (!s_storeLoaded) {
        s_storeLoaded = true;
        if (!s_settings.emptyStore) s_store.Load(StorePath());
    }
    return s_store;
}

void Flush() {
    const std::string path = StorePath();
    if (s_storeLoaded && !path.empty() && !s_store.Save(path)) {
        s_runner.DebugConsoleOutput("Steamworks stand-in: could not write %s\n", path.c_str());
    }
}

// --- results and arguments ---

void SetReal(RValue& result, double value) {
    s_runner.FreeValue(&result);
    result.real = value;
    result.kind = 0;
}
void SetText(RValue& result, const char* text) { s_runner.SetString(&result, text); }
// A 64-bit integer result, built through a struct member: the table makes no such value directly.
void SetInt64(RValue& result, int64_t value) {
    RValue holder;
    holder.real = 0;
    holder.flags = 0;
    holder.kind = 0;
    s_runner.StructCreate(&holder);
    s_runner.StructAddInt64(&holder, "value", value);
    s_runner.CopyValue(&result, s_runner.StructFindMember(&holder, "value"));
    s_runner.FreeValue(&holder);
}

std::string TextArg(int argc, RValue* args, int i) {
    const char* text = i < argc ? s_runner.GetArgString(args, i) : nullptr;
    return text ? text : "";
}
double RealArg(int argc, RValue* args, int i) { return i < argc ? s_runner.GetArgReal(args, i) : 0; }

// Bytes that the call sends, as hexadecimal pairs, for the next line of the call log.
std::string s_logData;

void LogCall(const char* name, int argc, RValue* args, RValue& result) {
    if (s_settings.callLog.empty()) return;
    json_object* line = json_object_new_object();
    json_object_object_add(line, "function", json_object_new_string(name));
    json_object* list = json_object_new_array();
    for (int i = 0; i < argc; ++i) {
        const int32_t kind = s_runner.KindOf(&args[i]);
        json_object_array_add(list, kind == 1 ? json_object_new_string(TextArg(argc, args, i).c_str())
                                              : json_object_new_double(s_runner.ToReal(&args[i])));
    }
    json_object_object_add(line, "arguments", list);
    if (!s_logData.empty()) json_object_object_add(line, "data", json_object_new_string(s_logData.c_str()));
    s_logData.clear();
    json_object_object_add(line, "result", s_runner.KindOf(&result) == 1
                                               ? json_object_new_string(s_runner.GetArgString(&result, 0))
                                               : json_object_new_double(s_runner.ToReal(&result)));
    if (FILE* file = std::fopen(s_settings.callLog.c_str(), "a")) {
        std::fprintf(file, "%s\n", json_object_to_json_string_ext(line, JSON_C_TO_STRING_PLAIN));
        std::fclose(file);
    }
    json_object_put(line);
}

// An asynchronous call: its request id, or -1 when the call is refused.
double Request(const std::function<void(int32_t map, double id)>& fill) {
    if (s_settings.refuseCalls > 0) {
        --s_settings.refuseCalls;
        return -1;
    }
    const double id = s_nextRequest++;
    s_answers.push_back({s_settings.holdUpdates, [fill, id](int32_t map) { fill(map, id); }});
    return id;
}

void AddText(int32_t map, const char* key, const std::string& value) { s_runner.MapAddString(map, key, value.c_str()); }
void AddReal(int32_t map, const char* key, double value) { s_runner.MapAddReal(map, key, value); }
double Status() { return s_settings.failAnswers ? 0 : 1; }

// An entry of an answer with its rank on the board.
struct RankedEntry {
    int rank;
    LeaderboardEntry entry;
};

// Entries as the answer's JSON text: {"entries": [{rank, score, name, userID}...]}.
std::string EntriesText(const std::vector<RankedEntry>& rows) {
    json_object* root = json_object_new_object();
    json_object* entries = json_object_new_array();
    for (const RankedEntry& row : rows) {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "rank", json_object_new_int(row.rank));
        json_object_object_add(item, "score", json_object_new_double(row.entry.score));
        json_object_object_add(item, "name", json_object_new_string(row.entry.name.c_str()));
        json_object_object_add(item, "userID", json_object_new_double(row.entry.userId));
        json_object_array_add(entries, item);
    }
    json_object_object_add(root, "entries", entries);
    std::string text = json_object_to_json_string_ext(root, JSON_C_TO_STRING_PLAIN);
    json_object_put(root);
    return text;
}

// A download whose entries are chosen from the board when the answer is delivered; a board that
// does not exist answers no entries.
double Download(const std::string& board, const std::function<std::vector<RankedEntry>(const Leaderboard&)>& choose) {
    return Request([board, choose](int32_t map, double id) {
        const auto& boards = Store().boards;
        const auto found = boards.find(board);
        const std::vector<RankedEntry> rows = found == boards.end() || Status() == 0 ? std::vector<RankedEntry>{}
                                                                                      : choose(found->second);
        AddText(map, "event_type", "leaderboard_download");
        AddReal(map, "id", id);
        AddText(map, "lb_name", board);
        AddReal(map, "status", Status());
        AddReal(map, "num_entries", double(rows.size()));
        AddText(map, "entries", EntriesText(rows));
    });
}

// Ranks first..last of the board, those that exist.
std::vector<RankedEntry> Ranks(const Leaderboard& board, int first, int last) {
    std::vector<RankedEntry> rows;
    for (int rank = std::max(first, 1); rank <= last && rank <= int(board.entries.size()); ++rank) {
        rows.push_back({rank, board.entries[size_t(rank - 1)]});
    }
    return rows;
}

// Lobbies of other players from the switch: [[id, creator]...], each marked as the demo's own and
// named after its creator. Anything else is named on the console and lists nothing.
void ListLobbies(const std::string& text) {
    if (text.empty()) return;
    json_object* root = json_tokener_parse(text.c_str());
    const size_t count = json_object_is_type(root, json_type_array) ? json_object_array_length(root) : 0;
    bool good = json_object_is_type(root, json_type_array);
    for (size_t i = 0; good && i < count; ++i) {
        json_object* pair = json_object_array_get_idx(root, i);
        json_object* id = json_object_is_type(pair, json_type_array) && json_object_array_length(pair) == 2
                              ? json_object_array_get_idx(pair, 0)
                              : nullptr;
        json_object* creator = id ? json_object_array_get_idx(pair, 1) : nullptr;
        good = json_object_is_type(id, json_type_int) && json_object_get_int64(id) > 0 &&
               json_object_is_type(creator, json_type_string);
        if (!good) break;
        Lobby& lobby = s_lobbies.lobbies[json_object_get_int64(id)];
        lobby.listed = true;
        // Its creator is in it and owns it, under an id of its own.
        lobby.owner = s_settings.userId64 + kListedOwnerOffset + int64_t(i);
        lobby.members = {lobby.owner};
        lobby.data = {{"isOrvaneTest", "true"}, {"Creator", json_object_get_string(creator)}};
    }
    if (!good) {
        s_runner.DebugConsoleOutput("Steamworks stand-in: lobbies must be a list of [id, creator] pairs, not %s\n",
                                    text.c_str());
        s_lobbies.lobbies.clear();
    }
    json_object_put(root);
}

void AddId(int32_t map, const char* key, int64_t id) { s_runner.MapAddInt64(map, key, id); }

// The posted answer of the switch: a kind alone, or a JSON object whose members become the
// answer's keys (whole numbers as 64-bit integers, so that ids keep every bit).
void FillPosted(int32_t map, const std::string& text) {
    if (text.empty() || text[0] != '{') {
        AddText(map, "event_type", text);
        return;
    }
    json_object* root = json_tokener_parse(text.c_str());
    if (!json_object_is_type(root, json_type_object)) {
        s_runner.DebugConsoleOutput("Steamworks stand-in: the posted answer %s is no JSON object\n", text.c_str());
    } else {
        json_object_object_foreach(root, key, value) {
            if (json_object_is_type(value, json_type_int)) {
                AddId(map, key, json_object_get_int64(value));
            } else if (json_object_is_type(value, json_type_double)) {
                AddReal(map, key, json_object_get_double(value));
            } else {
                AddText(map, key, json_object_get_string(value));
            }
        }
    }
    json_object_put(root);
}

// An answer posted at once, from inside steam_update.
void Post(const std::function<void(int32_t map)>& fill) {
    const int32_t map = s_runner.CreateMapFromPairs(0);
    fill(map);
    s_runner.PostMapEvent(map, kSteamSubtype);
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char pair[4];
    for (const uint8_t byte : bytes) {
        std::snprintf(pair, sizeof pair, "%s%02X", text.empty() ? "" : " ", byte);
        text += pair;
    }
    return text;
}

// The bytes a script buffer holds, up to what was written to it.
std::vector<uint8_t> BufferBytes(int32_t buffer) {
    void* block = nullptr;
    int32_t size = 0;
    std::vector<uint8_t> bytes;
    if (!s_runner.BufferContents || !s_runner.BufferContents(buffer, &block, &size)) return bytes;
    if (block != nullptr && size > 0) bytes.assign(static_cast<uint8_t*>(block), static_cast<uint8_t*>(block) + size);
    if (block != nullptr) s_runner.Free(block);
    return bytes;
}

// Copies bytes into a script buffer from its start, growing it when it is a growing one.
bool ToBuffer(int32_t buffer, const std::vector<uint8_t>& bytes) {
    return s_runner.BufferWrite && s_runner.BufferWrite(buffer, 0, bytes.data(), int32_t(bytes.size()), true, false) >= 0;
}

// A member's persona name: the user's, a made-up peer's, or none.
std::string PersonaOf(int64_t id) {
    if (id == s_settings.userId64) return s_settings.personaName;
    for (size_t k = 0; k < s_lobbies.peers.size(); ++k) {
        if (s_lobbies.peers[k].id == id) return "Peer " + std::to_string(k + 1);
    }
    return "";
}

void PostChatUpdate(int64_t lobby, int64_t member, int flags) {
    Post([=](int32_t map) {
        AddText(map, "event_type", "lobby_chat_update");
        AddId(map, "lobby_id", lobby);
        AddId(map, "user_id", member);
        AddReal(map, "change_flags", flags);
    });
}

// The made-up peers' turn at an update: they join the user's lobby, send their cursor, and leave
// when their time is up.
void StepPeers() {
    Lobby* lobby = s_lobbies.Current();
    if (lobby == nullptr) return;
    for (FakePeer& peer : s_lobbies.peers) {
        if (peer.gone) continue;
        if (!peer.joined) {
            peer.joined = true;
            lobby->members.push_back(peer.id);
            PostChatUpdate(s_lobbies.current, peer.id, 1);
            continue;
        }
        ++peer.updates;
        if (s_lobbies.peersLeaveAfter > 0 && peer.updates >= s_lobbies.peersLeaveAfter) {
            peer.gone = true;
            lobby->Remove(peer.id);
            PostChatUpdate(s_lobbies.current, peer.id, 2);
            continue;
        }
        if (peer.updates % kPeerCursorPeriod == 0) {
            std::vector<uint8_t> bytes = {kCursorPacket};
            for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(kPeerCursorColour >> shift));
            for (const uint16_t v : {kPeerCursorX, kPeerCursorY}) {
                bytes.push_back(uint8_t(v));
                bytes.push_back(uint8_t(v >> 8));
            }
            s_lobbies.waiting.push_back({peer.id, s_settings.userId64, bytes});
        }
    }
}

// Packets sent before this update arrive: the user's become readable, a peer answers a ping.
void DeliverPackets() {
    std::deque<Packet> sent;
    sent.swap(s_lobbies.waiting);
    for (Packet& packet : sent) {
        if (packet.target == s_settings.userId64) {
            s_lobbies.readable.push_back(std::move(packet));
        } else if (!packet.bytes.empty() && packet.bytes[0] == kPingPacket) {
            s_lobbies.waiting.push_back({packet.target, packet.sender, {kPingPacket}});
        }
    }
}

// A lobby answer of the kind, for the lobby.
void PostLobbyAnswer(const char* kind, int32_t map, double id, int64_t lobby, bool success) {
    AddText(map, "event_type", kind);
    AddReal(map, "id", id);
    AddId(map, "lobby_id", lobby);
    AddReal(map, "success", success ? 1 : 0);
    AddReal(map, "result", success ? 1 : 0);
}

// Joining: the user enters a lobby that exists, and the answer tells whether it did.
double JoinLobby(int64_t lobby) {
    return Request([lobby](int32_t map, double id) {
        const bool known = s_lobbies.lobbies.count(lobby) != 0;
        if (known) s_lobbies.Enter(lobby, s_settings.userId64);
        PostLobbyAnswer("lobby_joined", map, id, lobby, known);
    });
}

int64_t MemberAt(double index) {
    const Lobby* lobby = s_lobbies.Current();
    if (lobby == nullptr || !(index >= 0) || index >= double(lobby->members.size())) return 0;
    return lobby->members[size_t(index)];
}

// The music player changed state: its one answer.
void MusicChanged(int status) {
    s_music.status = status;
    Request([](int32_t map, double) { AddText(map, "event_type", "playback_status_has_changed"); });
}

int Clamp(double value) {
    return std::isnan(value) ? 0 : value > 1e9 ? 1000000000 : value < -1e9 ? -1000000000 : int(value);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void TVExtensionInitialise(const TVRunnerInterface* runner,
                                                                             size_t size) {
    if (runner == nullptr || size < sizeof(TVRunnerInterface)) return;
    s_runner = *runner;
    ReadSettings();
    // Each initialisation starts a session: nothing pending, the store read again on first use.
    s_answers.clear();
    s_store = SteamStore{};
    s_storeLoaded = false;
    s_lobbies = SteamLobbies{};
    ListLobbies(s_settings.lobbies);
    for (int k = 0; k < s_settings.fakePeers; ++k) s_lobbies.peers.push_back({s_settings.userId64 + kPeerIdOffset + k});
    s_lobbies.peersLeaveAfter = s_settings.peersLeaveAfter;
    s_music = MusicPlayer{};
    s_music.status = s_settings.musicStatus;
}

// Every exported function logs its call once it has its result.
#define STEAM_FUNCTION(name)                                                                 \
    static void name##_body(RValue& result, int argc, RValue* args);                          \
    STEAM_EXPORT void name(RValue& result, CInstance*, CInstance*, int argc, RValue* args) {  \
        name##_body(result, argc, args);                                                      \
        LogCall(#name, argc, args, result);                                                   \
    }                                                                                         \
    static void name##_body([[maybe_unused]] RValue& result, [[maybe_unused]] int argc,       \
                            [[maybe_unused]] RValue* args)

// --- the session ---
STEAM_FUNCTION(steam_initialised) { SetReal(result, s_settings.notInitialised ? 0 : 1); }
STEAM_FUNCTION(steam_is_user_logged_on) { SetReal(result, s_settings.notLoggedOn ? 0 : 1); }
STEAM_FUNCTION(steam_stats_ready) { SetReal(result, 1); }
STEAM_FUNCTION(steam_get_persona_name) { SetText(result, s_settings.personaName.c_str()); }
STEAM_FUNCTION(steam_get_user_persona_name_sync) {
    SetText(result, argc > 0 ? PersonaOf(s_runner.ToInt64(&args[0])).c_str() : s_settings.personaName.c_str());
}
STEAM_FUNCTION(steam_get_user_steam_id) { SetInt64(result, s_settings.userId64); }
// The account id is the low half of the user id.
STEAM_FUNCTION(steam_get_user_account_id) { SetReal(result, double(uint64_t(s_settings.userId64) & 0xffffffffu)); }
STEAM_FUNCTION(steam_get_app_id) { SetReal(result, s_settings.appId); }
STEAM_FUNCTION(steam_current_game_language) { SetText(result, kLanguage); }
STEAM_FUNCTION(steam_available_languages) { SetText(result, kLanguage); }
STEAM_FUNCTION(steam_is_screenshot_requested) { SetReal(result, 0); }
STEAM_FUNCTION(steam_utils_is_steam_running_on_steam_deck) { SetReal(result, 0); }
STEAM_FUNCTION(steam_update) {
    DeliverPackets();
    // Answers held back wait one update less; the rest arrive now, in order.
    for (Answer& answer : s_answers) --answer.updatesLeft;
    while (!s_answers.empty() && s_answers.front().updatesLeft < 0) {
        const Answer answer = std::move(s_answers.front());
        s_answers.pop_front();
        const int32_t map = s_runner.CreateMapFromPairs(0);
        answer.fill(map);
        s_runner.PostMapEvent(map, kSteamSubtype);
    }
    StepPeers();
    if (const char* posted = std::getenv(kPostAnswerVariable); posted && *posted) {
        const std::string text = posted;
        unsetenv(kPostAnswerVariable);
        Post([&text](int32_t map) { FillPosted(map, text); });
    }
}
STEAM_FUNCTION(steam_shutdown) { Flush(); }

// --- the overlay: there is none offline, so it is never enabled or open; pages asked for are
// only logged ---
STEAM_FUNCTION(steam_is_overlay_enabled) { SetReal(result, 0); }
STEAM_FUNCTION(steam_is_overlay_activated) { SetReal(result, 0); }
STEAM_FUNCTION(steam_activate_overlay) { SetReal(result, 0); }
STEAM_FUNCTION(steam_activate_overlay_browser) { SetReal(result, 0); }
STEAM_FUNCTION(steam_activate_overlay_user) { SetReal(result, 0); }
STEAM_FUNCTION(steam_activate_overlay_store) { SetReal(result, 0); }

// --- leaderboards ---
STEAM_FUNCTION(steam_create_leaderboard) {
    const std::string board = TextArg(argc, args, 0);
    const double sort = RealArg(argc, args, 1), display = RealArg(argc, args, 2);
    const bool sortKnown = sort == kSortAscending || sort == kSortDescending;
    const bool displayKnown = display == kDisplayNumeric || display == kDisplaySeconds || display == kDisplayMilliseconds;
    if (!sortKnown || !displayKnown) {
        s_runner.DebugConsoleOutput("Steamworks stand-in: board \"%s\" refused: sort method %g, display type %g\n",
                                    board.c_str(), sort, display);
        SetReal(result, -1);
        return;
    }
    Store().Create(board, int(sort), int(display));
    SetReal(result, Request([](int32_t map, double id) {
        AddText(map, "event_type", "create_leaderboard");
        AddReal(map, "id", id);
        AddReal(map, "status", Status());
    }));
}
static double Upload(int argc, RValue* args) {
    const std::string board = TextArg(argc, args, 0);
    const double score = RealArg(argc, args, 1);
    return Request([board, score](int32_t map, double id) {
        const bool success = Status() != 0;
        const bool updated = success && Store().Upload(board, {s_settings.personaName, s_settings.userId, score});
        AddText(map, "event_type", "leaderboard_upload");
        AddReal(map, "post_id", id);
        AddText(map, "lb_name", board);
        AddReal(map, "success", success ? 1 : 0);
        AddReal(map, "score", score);
        AddReal(map, "updated", updated ? 1 : 0);
    });
}
STEAM_FUNCTION(steam_upload_score) { SetReal(result, Upload(argc, args)); }
STEAM_FUNCTION(steam_upload_score_ext) { SetReal(result, Upload(argc, args)); }
STEAM_FUNCTION(steam_upload_score_buffer_ext) { SetReal(result, Upload(argc, args)); }
STEAM_FUNCTION(steam_download_scores) {
    const int first = Clamp(RealArg(argc, args, 1)), last = Clamp(RealArg(argc, args, 2));
    SetReal(result, Download(TextArg(argc, args, 0), [first, last](const Leaderboard& board) {
        return Ranks(board, first, last);
    }));
}
STEAM_FUNCTION(steam_download_scores_around_user) {
    // Offsets from the user's own rank; nothing when the user has no entry.
    const int first = Clamp(RealArg(argc, args, 1)), last = Clamp(RealArg(argc, args, 2));
    SetReal(result, Download(TextArg(argc, args, 0), [first, last](const Leaderboard& board) {
        const int rank = board.RankOfUser(s_settings.userId);
        return rank == 0 ? std::vector<RankedEntry>{} : Ranks(board, rank + first, rank + last);
    }));
}
STEAM_FUNCTION(steam_download_friends_scores) {
    // The user's entry and the friends', ranked as if the friends' scores were on the board; a
    // friend ties behind an entry of the board with the same score.
    SetReal(result, Download(TextArg(argc, args, 0), [](const Leaderboard& board) {
        std::vector<std::pair<LeaderboardEntry, bool>> ranked;  // entry, whether the answer holds it
        for (const LeaderboardEntry& row : board.entries) ranked.push_back({row, row.userId == s_settings.userId});
        for (const LeaderboardEntry& other : s_settings.friends) ranked.push_back({other, true});
        std::stable_sort(ranked.begin(), ranked.end(),
                         [&](const auto& a, const auto& b) { return board.Ahead(a.first.score, b.first.score); });
        std::vector<RankedEntry> rows;
        for (size_t i = 0; i < ranked.size(); ++i) {
            if (ranked[i].second) rows.push_back({int(i + 1), ranked[i].first});
        }
        return rows;
    }));
}
STEAM_FUNCTION(steam_get_leaderboard_entry_count) {
    const std::string board = TextArg(argc, args, 0);
    SetReal(result, Request([board](int32_t map, double id) {
        const auto& boards = Store().boards;
        const auto found = boards.find(board);
        AddText(map, "event_type", "leaderboard_entry_count");
        AddReal(map, "id", id);
        AddReal(map, "num_entries", found == boards.end() ? 0 : double(found->second.entries.size()));
    }));
}

// --- achievements and stats ---
STEAM_FUNCTION(steam_set_achievement) {
    Store().achievements[TextArg(argc, args, 0)] = true;
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_unlock_achievement) {
    Store().achievements[TextArg(argc, args, 0)] = true;
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_get_achievement) {
    const auto& achievements = Store().achievements;
    const auto found = achievements.find(TextArg(argc, args, 0));
    SetReal(result, found != achievements.end() && found->second ? 1 : 0);
}
STEAM_FUNCTION(steam_clear_achievement) {
    Store().achievements.erase(TextArg(argc, args, 0));
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_set_stat_int) {
    Store().stats[TextArg(argc, args, 0)] = double(Clamp(RealArg(argc, args, 1)));
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_set_stat_float) {
    Store().stats[TextArg(argc, args, 0)] = RealArg(argc, args, 1);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_get_stat_int) {
    const auto& stats = Store().stats;
    const auto found = stats.find(TextArg(argc, args, 0));
    SetReal(result, found == stats.end() ? 0 : double(Clamp(found->second)));
}
STEAM_FUNCTION(steam_get_stat_float) {
    const auto& stats = Store().stats;
    const auto found = stats.find(TextArg(argc, args, 0));
    SetReal(result, found == stats.end() ? 0 : found->second);
}
STEAM_FUNCTION(steam_reset_all_stats_achievements) {
    Store().stats.clear();
    if (RealArg(argc, args, 0) > 0.5) Store().achievements.clear();
    SetReal(result, 1);
}

// --- lobbies: a loopback in this process ---
STEAM_FUNCTION(steam_lobby_create) {
    SetReal(result, Request([](int32_t map, double id) {
        const int64_t lobby = kFirstLobbyId + s_lobbies.nextLobby++;
        s_lobbies.Enter(lobby, s_settings.userId64);
        PostLobbyAnswer("lobby_created", map, id, lobby, true);
    }));
}
STEAM_FUNCTION(steam_lobby_join_id) {
    SetReal(result, JoinLobby(argc > 0 ? s_runner.ToInt64(&args[0]) : 0));
}
STEAM_FUNCTION(steam_lobby_list_join) {
    const double index = RealArg(argc, args, 0);
    const bool listed = index >= 0 && index < double(s_lobbies.list.size());
    SetReal(result, listed ? JoinLobby(s_lobbies.list[size_t(index)]) : -1);
}
STEAM_FUNCTION(steam_lobby_leave) {
    s_lobbies.Leave(s_settings.userId64);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_lobby_get_lobby_id) { SetInt64(result, s_lobbies.current); }
STEAM_FUNCTION(steam_lobby_is_owner) {
    const Lobby* lobby = s_lobbies.Current();
    SetReal(result, lobby != nullptr && lobby->owner == s_settings.userId64 ? 1 : 0);
}
STEAM_FUNCTION(steam_lobby_get_owner_id) {
    const Lobby* lobby = s_lobbies.Current();
    SetInt64(result, lobby != nullptr ? lobby->owner : 0);
}
STEAM_FUNCTION(steam_lobby_get_member_count) {
    const Lobby* lobby = s_lobbies.Current();
    SetReal(result, lobby != nullptr ? double(lobby->members.size()) : 0);
}
STEAM_FUNCTION(steam_lobby_get_member_id) { SetInt64(result, MemberAt(RealArg(argc, args, 0))); }
STEAM_FUNCTION(steam_lobby_set_owner_id) {
    // Only the owner hands the lobby on, and only to a member.
    Lobby* lobby = s_lobbies.Current();
    const int64_t member = argc > 0 ? s_runner.ToInt64(&args[0]) : 0;
    const bool handed = lobby != nullptr && lobby->owner == s_settings.userId64 && member != 0 && lobby->Has(member);
    if (handed) lobby->owner = member;
    SetReal(result, handed ? 1 : 0);
}
STEAM_FUNCTION(steam_lobby_set_data) {
    Lobby* lobby = s_lobbies.Current();
    const bool owner = lobby != nullptr && lobby->owner == s_settings.userId64;
    if (owner) lobby->data[TextArg(argc, args, 0)] = TextArg(argc, args, 1);
    SetReal(result, owner ? 1 : 0);
}
STEAM_FUNCTION(steam_lobby_list_add_string_filter) {
    // Comparison 0 is equality, the only one a list here honours.
    const bool equality = RealArg(argc, args, 2) == 0;
    if (equality) s_lobbies.filters[TextArg(argc, args, 0)] = TextArg(argc, args, 1);
    SetReal(result, equality ? 1 : 0);
}
STEAM_FUNCTION(steam_lobby_list_request) {
    SetReal(result, Request([](int32_t map, double id) {
        s_lobbies.list = s_lobbies.Matching();
        s_lobbies.filters.clear();
        AddText(map, "event_type", "lobby_list");
        AddReal(map, "id", id);
        AddReal(map, "lobby_count", double(s_lobbies.list.size()));
    }));
}
STEAM_FUNCTION(steam_lobby_list_get_count) { SetReal(result, double(s_lobbies.list.size())); }
STEAM_FUNCTION(steam_lobby_list_get_lobby_id) {
    const double index = RealArg(argc, args, 0);
    SetInt64(result, index >= 0 && index < double(s_lobbies.list.size()) ? s_lobbies.list[size_t(index)] : 0);
}
STEAM_FUNCTION(steam_lobby_list_get_data) {
    const double index = RealArg(argc, args, 0);
    std::string value;
    if (index >= 0 && index < double(s_lobbies.list.size())) {
        const auto& data = s_lobbies.lobbies[s_lobbies.list[size_t(index)]].data;
        const auto found = data.find(TextArg(argc, args, 1));
        if (found != data.end()) value = found->second;
    }
    SetText(result, value.c_str());
}
STEAM_FUNCTION(steam_lobby_activate_invite_overlay) { SetReal(result, 0); }

// --- packets between members ---
STEAM_FUNCTION(steam_net_packet_send) {
    const int64_t target = argc > 0 ? s_runner.ToInt64(&args[0]) : 0;
    const std::vector<uint8_t> bytes = BufferBytes(int32_t(RealArg(argc, args, 1)));
    s_logData = Hex(bytes);
    const Lobby* lobby = s_lobbies.Current();
    const bool reachable = target == s_settings.userId64 || (lobby != nullptr && lobby->Has(target));
    if (reachable && !bytes.empty()) s_lobbies.waiting.push_back({s_settings.userId64, target, bytes});
    SetReal(result, reachable && !bytes.empty() ? 1 : 0);
}
STEAM_FUNCTION(steam_net_packet_receive) {
    const bool any = !s_lobbies.readable.empty();
    if (any) {
        s_lobbies.received = std::move(s_lobbies.readable.front());
        s_lobbies.readable.pop_front();
    }
    SetReal(result, any ? 1 : 0);
}
STEAM_FUNCTION(steam_net_packet_get_sender_id) { SetInt64(result, s_lobbies.received.sender); }
STEAM_FUNCTION(steam_net_packet_get_data) {
    SetReal(result, ToBuffer(int32_t(RealArg(argc, args, 0)), s_lobbies.received.bytes) ? 1 : 0);
}

// --- lobby chat ---
STEAM_FUNCTION(steam_lobby_send_chat_message_buffer) {
    const std::vector<uint8_t> bytes = BufferBytes(int32_t(RealArg(argc, args, 0)));
    s_logData = Hex(bytes);
    const int64_t lobby = s_lobbies.current;
    if (lobby != 0) {
        s_lobbies.chat.push_back({s_settings.userId64, bytes});
        const double index = double(s_lobbies.chat.size() - 1);
        Request([lobby, index](int32_t map, double) {
            AddText(map, "event_type", "lobby_chat_message");
            AddId(map, "lobby_id", lobby);
            AddId(map, "user_id", s_settings.userId64);
            AddReal(map, "message_index", index);
        });
    }
    SetReal(result, lobby != 0 ? 1 : 0);
}
// A message by its index; none for an index never given out.
static const ChatMessage* ChatAt(int argc, RValue* args) {
    const double index = RealArg(argc, args, 0);
    return index >= 0 && index < double(s_lobbies.chat.size()) ? &s_lobbies.chat[size_t(index)] : nullptr;
}
STEAM_FUNCTION(steam_lobby_get_chat_message_text) {
    const ChatMessage* message = ChatAt(argc, args);
    std::string text;
    if (message != nullptr) {
        const auto end = std::find(message->bytes.begin(), message->bytes.end(), uint8_t(0));
        text.assign(message->bytes.begin(), end);
    }
    SetText(result, text.c_str());
}
STEAM_FUNCTION(steam_lobby_get_chat_message_data) {
    const ChatMessage* message = ChatAt(argc, args);
    SetReal(result, message != nullptr && ToBuffer(int32_t(RealArg(argc, args, 1)), message->bytes) ? 1 : 0);
}

// --- the music player ---
STEAM_FUNCTION(steam_music_is_enabled) { SetReal(result, s_music.enabled ? 1 : 0); }
STEAM_FUNCTION(steam_music_is_playing) {
    // Playing also while paused: a track is loaded.
    const bool loaded = s_music.status == steam_music::kPlaybackPlaying || s_music.status == steam_music::kPlaybackPaused;
    SetReal(result, loaded ? 1 : 0);
}
STEAM_FUNCTION(steam_music_get_status) { SetReal(result, s_music.status); }
STEAM_FUNCTION(steam_music_play) {
    MusicChanged(steam_music::kPlaybackPlaying);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_pause) {
    MusicChanged(steam_music::kPlaybackPaused);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_play_next) {
    MusicChanged(steam_music::kPlaybackPlaying);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_play_previous) {
    MusicChanged(steam_music::kPlaybackPlaying);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_set_volume) {
    s_music.volume = RealArg(argc, args, 0);
    SetReal(result, 1);
}

// --- functions that answer neutrally until their callers arrive ---
#define NEUTRAL_ZERO(name) STEAM_FUNCTION(name) { SetReal(result, 0); }
#define NEUTRAL_NONE(name) STEAM_FUNCTION(name) { SetReal(result, -1); }
#define NEUTRAL_TEXT(name) STEAM_FUNCTION(name) { SetText(result, ""); }
#define NEUTRAL_ARRAY(name) STEAM_FUNCTION(name) { s_runner.MakeRealArray(&result, 0, nullptr); }
#define NEUTRAL_STRUCT(name) STEAM_FUNCTION(name) { s_runner.StructCreate(&result); }
#include "NeutralFunctions.inc"
