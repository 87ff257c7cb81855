// The offline stand-in for the online service: the game's steam_* functions answer from a local
// store of leaderboards, achievements and stats, as a user who is always logged on. Asynchronous
// calls return a request id at once and their answers arrive, as Async Steam events, only through
// steam_update. Test switches (package options, overridden by the environment; see README.md)
// refuse calls, fail answers, hold answers back, start from an empty store and log every call; a
// list of made-up friends stands beside the user on every board.

#include "StandIn.h"

#include <json-c/json.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace standin;

namespace {

constexpr char kPackage[] = "Steamworks";
constexpr char kStoreFile[] = "steamworks.json";
constexpr char kDefaultUserId[] = "76561197960265729";
constexpr char kLanguage[] = "english";
constexpr int kMaxFakePeers = 8;
constexpr int kMaxInputControllers = 16;
constexpr int kMaxWorkshopItems = 16;
constexpr int kDefaultCloudQuota = 1 << 20;
// The achievements of the service's sample screens, which it knows before any is set.
const char* const kDemoAchievements[] = {"ACH_WIN_ONE_GAME", "ACH_WIN_100_GAMES", "ACH_TRAVEL_FAR_ACCUM",
                                         "ACH_TRAVEL_FAR_SINGLE"};
// The test switch that names an answer to post at the next steam_update; it is read afresh at
// each update and cleared once posted, so a test can set it while the game runs.
constexpr char kPostAnswerVariable[] = "STEAMWORKS_POST_ANSWER";

// An answer waiting for steam_update; it builds its map when it is delivered.
struct Answer {
    int updatesLeft;
    std::function<void(int32_t map)> fill;
};
std::deque<Answer> s_answers;
double s_nextRequest = 1;

SteamStore s_store;
bool s_storeLoaded = false;
// Whether the answers to the global requests have arrived: the global values are there from then on.
bool s_globalStatsReady = false;
bool s_globalPercentagesReady = false;

}  // namespace

namespace standin {

TVRunnerInterface s_runner;
Settings s_settings;
std::string s_logData;

void SetReal(RValue& result, double value) {
    s_runner.FreeValue(&result);
    result.real = value;
    result.kind = 0;
}
void SetText(RValue& result, const char* text) { s_runner.SetString(&result, text); }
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

// A value as the call log shows it: a text, a number, or the name of any other kind ("array").
static json_object* Logged(RValue* value) {
    switch (s_runner.KindOf(value)) {
        case 1:
            return json_object_new_string(s_runner.GetArgString(value, 0));
        case 0:
        case 7:
        case 10:
        case 13:
        case 15:
            return json_object_new_double(s_runner.ToReal(value));
        default:
            return json_object_new_string(s_runner.KindName(value));
    }
}

void LogCall(const char* name, int argc, RValue* args, RValue& result) {
    if (s_settings.callLog.empty()) return;
    json_object* line = json_object_new_object();
    json_object_object_add(line, "function", json_object_new_string(name));
    json_object* list = json_object_new_array();
    for (int i = 0; i < argc; ++i) json_object_array_add(list, Logged(&args[i]));
    json_object_object_add(line, "arguments", list);
    if (!s_logData.empty()) json_object_object_add(line, "data", json_object_new_string(s_logData.c_str()));
    s_logData.clear();
    json_object_object_add(line, "result", Logged(&result));
    if (FILE* file = std::fopen(s_settings.callLog.c_str(), "a")) {
        std::fprintf(file, "%s\n", json_object_to_json_string_ext(line, JSON_C_TO_STRING_PLAIN));
        std::fclose(file);
    }
    json_object_put(line);
}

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

void Post(const std::function<void(int32_t map)>& fill) {
    const int32_t map = s_runner.CreateMapFromPairs(0);
    fill(map);
    s_runner.PostMapEvent(map, kSteamSubtype);
}

void AddId(int32_t map, const char* key, int64_t id) { s_runner.MapAddInt64(map, key, id); }

}  // namespace standin

namespace {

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

// A whole number of the switch's text held within its bounds; the fallback for a text that is no
// number.
int Whole(const std::string& text, int fallback, int low, int high) {
    const double value = Number(text, fallback);
    return std::isnan(value) ? fallback : int(std::clamp(value, double(low), double(high)));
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
        friends.push_back({json_object_get_string(name), userId + double(i + 1), json_object_get_double(score), {}});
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
    s.fakePeers = Whole(Option("fake_peers", "STEAMWORKS_FAKE_PEERS", "0"), 0, 0, kMaxFakePeers);
    s.peersLeaveAfter = Whole(Option("peers_leave_after", "STEAMWORKS_PEERS_LEAVE_AFTER", "0"), 0, 0, 1000000);
    s.musicStatus = Whole(Option("music_status", "STEAMWORKS_MUSIC_STATUS", "3"), steam_music::kPlaybackIdle,
                          -1000000, 1000000);
    s.friends = Friends(Option("friends", "STEAMWORKS_FRIENDS", ""), s.userId);
    s.avatarReady = Number(Option("avatar_ready", "STEAMWORKS_AVATAR_READY", "0"), 0) != 0;
    s.avatarFails = Number(Option("avatar_fails", "STEAMWORKS_AVATAR_FAILS", "0"), 0) != 0;
    s.avatarNoSize = Number(Option("avatar_no_size", "STEAMWORKS_AVATAR_NO_SIZE", "0"), 0) != 0;
    s.inputControllers = Whole(Option("input_controllers", "STEAMWORKS_INPUT_CONTROLLERS", "0"), 0, 0, kMaxInputControllers);
    s.glyphMissing = Number(Option("glyph_missing", "STEAMWORKS_GLYPH_MISSING", "0"), 0) != 0;
    s.workshopItems = Whole(Option("workshop_items", "STEAMWORKS_WORKSHOP_ITEMS", "0"), 0, 0, kMaxWorkshopItems);
    s.cloudQuota = Whole(Option("cloud_quota", "STEAMWORKS_CLOUD_QUOTA", "1048576"), kDefaultCloudQuota, 0, 1 << 30);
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

double Status() { return s_settings.failAnswers ? 0 : 1; }

// An entry of an answer with its rank on the board.
struct RankedEntry {
    int rank;
    LeaderboardEntry entry;
};

// Details as Base64 text; "" when there are none.
std::string Base64(const std::string& bytes) {
    std::string text(bytes.size() / 3 * 4 + 8, '\0');
    if (bytes.empty() || !s_runner.Base64Encode(bytes.data(), int32_t(bytes.size()), text.data(), int32_t(text.size()))) return "";
    return text.c_str();
}

// Entries as the answer's JSON text: {"entries": [{rank, score, name, userID[, data]}...]}, data
// being the entry's details in Base64.
std::string EntriesText(const std::vector<RankedEntry>& rows) {
    json_object* root = json_object_new_object();
    json_object* entries = json_object_new_array();
    for (const RankedEntry& row : rows) {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "rank", json_object_new_int(row.rank));
        json_object_object_add(item, "score", json_object_new_double(row.entry.score));
        json_object_object_add(item, "name", json_object_new_string(row.entry.name.c_str()));
        json_object_object_add(item, "userID", json_object_new_double(row.entry.userId));
        if (!row.entry.details.empty()) json_object_object_add(item, "data", json_object_new_string(Base64(row.entry.details).c_str()));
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
    s_globalStatsReady = s_globalPercentagesReady = false;
    Lobbies_Start();
    Music_Start();
    Cloud_Start();
    Images_Start();
    Workshop_Start();
}

// --- the session ---
STEAM_FUNCTION(steam_initialised) { SetReal(result, s_settings.notInitialised ? 0 : 1); }
STEAM_FUNCTION(steam_is_user_logged_on) { SetReal(result, s_settings.notLoggedOn ? 0 : 1); }
STEAM_FUNCTION(steam_stats_ready) { SetReal(result, 1); }
STEAM_FUNCTION(steam_get_persona_name) { SetText(result, s_settings.personaName.c_str()); }
STEAM_FUNCTION(steam_get_user_persona_name_sync) {
    SetText(result, argc > 0 ? Lobbies_PersonaOf(s_runner.ToInt64(&args[0])).c_str() : s_settings.personaName.c_str());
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
    Cloud_Update();
    Lobbies_DeliverPackets();
    // Answers held back wait one update less; the rest arrive now, in order.
    for (Answer& answer : s_answers) --answer.updatesLeft;
    while (!s_answers.empty() && s_answers.front().updatesLeft < 0) {
        const Answer answer = std::move(s_answers.front());
        s_answers.pop_front();
        const int32_t map = s_runner.CreateMapFromPairs(0);
        answer.fill(map);
        s_runner.PostMapEvent(map, kSteamSubtype);
    }
    Lobbies_StepPeers();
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
// An upload with its details and whether it replaces the user's entry whatever its score.
static double Upload(int argc, RValue* args, const std::string& details = {}, bool force = false) {
    const std::string board = TextArg(argc, args, 0);
    const double score = RealArg(argc, args, 1);
    return Request([board, score, details, force](int32_t map, double id) {
        const bool success = Status() != 0;
        const bool updated =
            success && Store().Upload(board, {s_settings.personaName, s_settings.userId, score, details}, force);
        AddText(map, "event_type", "leaderboard_upload");
        AddReal(map, "post_id", id);
        AddText(map, "lb_name", board);
        AddReal(map, "success", success ? 1 : 0);
        AddReal(map, "score", score);
        AddReal(map, "updated", updated ? 1 : 0);
    });
}
STEAM_FUNCTION(steam_upload_score) { SetReal(result, Upload(argc, args)); }
STEAM_FUNCTION(steam_upload_score_ext) { SetReal(result, Upload(argc, args, {}, argc > 2 && s_runner.ToBool(&args[2]))); }
// The buffer's bytes, up to what was written to it and at most kMaxDetails, go with the score.
STEAM_FUNCTION(steam_upload_score_buffer_ext) {
    std::string details;
    void* block = nullptr;
    int32_t size = 0;
    if (argc > 2 && s_runner.BufferContents(s_runner.ToInt32(&args[2]), &block, &size) && block != nullptr) {
        details.assign(static_cast<const char*>(block), std::min(size_t(size), kMaxDetails));
    }
    if (block != nullptr) s_runner.Free(block);
    SetReal(result, Upload(argc, args, details, argc > 3 && s_runner.ToBool(&args[3])));
}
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
STEAM_FUNCTION(steam_set_stat_avg_rate) {
    Store().AddRate(TextArg(argc, args, 0), RealArg(argc, args, 1), RealArg(argc, args, 2));
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_reset_all_stats_achievements) {
    Store().stats.clear();
    Store().rates.clear();
    if (RealArg(argc, args, 0) > 0.5) Store().achievements.clear();
    SetReal(result, 1);
}

// --- global stats and achievement percentages: the store's own values, the user being the only
// player, there from the answer to their request on ---
namespace {

// A known achievement: one of the sample screens' or one the store holds.
bool KnownAchievement(const std::string& name) {
    return Store().achievements.count(name) != 0 ||
           std::any_of(std::begin(kDemoAchievements), std::end(kDemoAchievements), [&](const char* a) { return name == a; });
}
double Percent(const std::string& name) {
    const auto& achievements = Store().achievements;
    const auto found = achievements.find(name);
    return found != achievements.end() && found->second ? 100 : 0;
}
double GlobalStat(int argc, RValue* args) {
    const auto& stats = Store().stats;
    const auto found = stats.find(TextArg(argc, args, 0));
    return s_globalStatsReady && found != stats.end() ? found->second : 0;
}
// The history of a global stat, today first: one day, once the request is answered.
void History(RValue& result, double today) {
    s_runner.MakeRealArray(&result, s_globalStatsReady ? 1 : 0, &today);
}
double GlobalRequest(const char* eventType, bool* ready) {
    return Request([eventType, ready](int32_t map, double id) {
        *ready = *ready || Status() != 0;
        AddText(map, "event_type", eventType);
        AddReal(map, "id", id);
        AddReal(map, "status", Status());
    });
}

}  // namespace

STEAM_FUNCTION(steam_request_global_stats) {
    SetReal(result, GlobalRequest("steam_request_global_stats", &s_globalStatsReady));
}
STEAM_FUNCTION(steam_request_global_achievement_percentages) {
    SetReal(result, GlobalRequest("steam_request_global_achievement_percentages", &s_globalPercentagesReady));
}
STEAM_FUNCTION(steam_get_global_stat_int) { SetReal(result, double(Clamp(GlobalStat(argc, args)))); }
STEAM_FUNCTION(steam_get_global_stat_real) { SetReal(result, GlobalStat(argc, args)); }
STEAM_FUNCTION(steam_get_global_stat_history_int) { History(result, double(Clamp(GlobalStat(argc, args)))); }
STEAM_FUNCTION(steam_get_global_stat_history_real) { History(result, GlobalStat(argc, args)); }
// The share of players who hold the achievement, in percent; -1 before the answer or for an
// unknown name.
STEAM_FUNCTION(steam_get_achievement_achieved_percent) {
    const std::string name = TextArg(argc, args, 0);
    SetReal(result, s_globalPercentagesReady && KnownAchievement(name) ? Percent(name) : -1);
}
// The known achievement held by the most players (the first of the sample screens' on a tie), as
// a struct of name, percent and achieved; undefined before the answer.
STEAM_FUNCTION(steam_get_most_achieved_achievement_info) {
    s_runner.FreeValue(&result);
    if (!s_globalPercentagesReady) return;
    std::vector<std::string> names(std::begin(kDemoAchievements), std::end(kDemoAchievements));
    for (const auto& [name, achieved] : Store().achievements) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    const std::string best = *std::max_element(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Percent(a) < Percent(b);
    });
    s_runner.StructCreate(&result);
    s_runner.StructAddString(&result, "name", best.c_str());
    s_runner.StructAddReal(&result, "percent", Percent(best));
    s_runner.StructAddBool(&result, "achieved", Percent(best) > 0);
}

// --- functions that answer neutrally until their callers arrive ---
#define NEUTRAL_ZERO(name) STEAM_FUNCTION(name) { SetReal(result, 0); }
#define NEUTRAL_NONE(name) STEAM_FUNCTION(name) { SetReal(result, -1); }
#define NEUTRAL_TEXT(name) STEAM_FUNCTION(name) { SetText(result, ""); }
#define NEUTRAL_ARRAY(name) STEAM_FUNCTION(name) { s_runner.MakeRealArray(&result, 0, nullptr); }
#define NEUTRAL_STRUCT(name) STEAM_FUNCTION(name) { s_runner.StructCreate(&result); }
#include "NeutralFunctions.inc"
