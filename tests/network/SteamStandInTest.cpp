#include "ExtensionTestSupport.h"

#include "network/extensions/RunnerInterfaceHost.h"
#include "runtime/code/ArgumentReaders.h"

#include <json-c/json.h>

#include <cctype>
#include <cstdarg>
#include <cstdlib>
#include <dlfcn.h>
#include <elf.h>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <variant>

namespace {

// The runner's side of the stand-in's answers: maps kept here, posts recorded in order.
using Entry = std::variant<double, std::string>;
std::map<int32_t, std::map<std::string, Entry>> s_maps;
std::vector<std::pair<int32_t, int32_t>> s_posts;  // map, subtype
std::string s_saveArea;
std::vector<std::string> s_console;

int32_t NewMap(int32_t, ...) {
    const int32_t id = int32_t(s_maps.size());
    s_maps[id];
    return id;
}
void Print(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    s_console.push_back(line);
}

void FillTable(TVRunnerInterface* t) {
    *t = TVRunnerInterface{};
    t->DebugConsoleOutput = Print;
    t->GetArgString = [](RValue* args, int i) { return Value_GetArgString(args, i); };
    t->GetArgReal = [](RValue* args, int i) { return Value_GetArgReal(args, i); };
    t->KindOf = [](const RValue* v) { return int32_t(Value_Kind(v)); };
    t->ToReal = [](RValue* v) { return Value_Kind(v) == VALUE_REAL ? v->real : 0.0; };
    t->FreeValue = [](RValue* v) { Value_SetUndefined(v); };
    t->SetString = [](RValue* v, const char* text) { Value_SetString(v, text); };
    t->CreateMapFromPairs = NewMap;
    t->MapAddReal = [](int32_t map, const char* key, double value) { s_maps[map][key] = value; };
    t->MapAddString = [](int32_t map, const char* key, const char* value) { s_maps[map][key] = std::string(value); };
    t->PostMapEvent = [](int32_t map, int32_t subtype) -> HTTP_REQ_CONTEXT* {
        s_posts.push_back({map, subtype});
        return nullptr;
    };
    t->SavePath = [](char* out, int32_t capacity, const char* name) {
        const std::string path = s_saveArea + name;
        if (path.size() + 1 > size_t(capacity)) return false;
        std::memcpy(out, path.c_str(), path.size() + 1);
        return true;
    };
}

// The functions the package declares, read from the game's own extensions.json.
std::vector<std::string> DeclaredFunctions() {
    std::vector<std::string> names;
    json_object* root = json_object_from_file(EXTENSIONS_JSON);
    for (size_t p = 0; root && p < json_object_array_length(root); ++p) {
        json_object* package = json_object_array_get_idx(root, p);
        json_object *name = nullptr, *files = nullptr;
        if (!json_object_object_get_ex(package, "name", &name) || std::string(json_object_get_string(name)) != "Steamworks") continue;
        json_object_object_get_ex(package, "files", &files);
        json_object* functions = nullptr;
        json_object_object_get_ex(json_object_array_get_idx(files, 0), "functions", &functions);
        for (size_t f = 0; f < json_object_array_length(functions); ++f) {
            json_object* fn = json_object_array_get_idx(functions, f);
            json_object* fnName = nullptr;
            json_object* arguments = nullptr;
            json_object_object_get_ex(fn, "name", &fnName);
            json_object_object_get_ex(fn, "arguments", &arguments);
            EXPECT_STREQ(json_object_get_string(arguments), "any") << json_object_get_string(fnName);
            names.push_back(json_object_get_string(fnName));
        }
    }
    json_object_put(root);
    return names;
}

// The names of the runner-shaped functions the library file exports, read from its dynamic
// symbol table ("_Z<length><name>R6RValue...").
std::set<std::string> ExportedFunctions(const char* path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (bytes.size() < sizeof(Elf64_Ehdr)) return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(bytes.data());
    if (header->e_shoff + uint64_t(header->e_shnum) * sizeof(Elf64_Shdr) > bytes.size()) return names;
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(bytes.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM) continue;
        const char* strings = bytes.data() + sections[sections[i].sh_link].sh_offset;
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(bytes.data() + sections[i].sh_offset);
        for (size_t k = 0; k < sections[i].sh_size / sizeof(Elf64_Sym); ++k) {
            const std::string name = strings + symbols[k].st_name;
            const size_t shape = name.find("R6RValueP9CInstanceS2_iPS_");
            if (symbols[k].st_shndx == SHN_UNDEF || name.rfind("_Z", 0) != 0 || shape == std::string::npos) continue;
            size_t digits = 2;
            while (std::isdigit(static_cast<unsigned char>(name[digits]))) ++digits;
            names.insert(name.substr(digits, shape - digits));
        }
    }
    return names;
}

class SteamStandIn : public ExtensionTest {
protected:
    void SetUp() override {
        ExtensionTest::SetUp();
        s_maps.clear();
        s_posts.clear();
        s_console.clear();
        s_saveArea = (root_ / "save").string() + "/";
        std::filesystem::create_directories(root_ / "save");
        PlaceLibrary("libsteamworks.so", {}, STEAMWORKS_LIBRARY);
    }
    void TearDown() override {
        for (const char* variable : kSwitches) unsetenv(variable);
        ExtensionTest::TearDown();
    }

    // A session: the library loaded and initialised with the package's functions bound.
    void Start() {
        Extension_Free();
        DLL_FreeAll();
        const std::vector<std::string> names = DeclaredFunctions();
        ASSERT_FALSE(names.empty());
        // Functions are bound by definition, one per name, in the library's folder.
        ids_.clear();
        for (const std::string& name : names) {
            const int32_t index = DLL_Define("libsteamworks.so", name.c_str(), 1, 0, nullptr, false);
            ASSERT_GE(index, 0) << name;
            EXPECT_EQ(DLL_GetFunction(index)->callKind, DLL_CALL_RUNNER) << name;
            ids_[name] = index;
        }
        using Initialise = void (*)(const TVRunnerInterface*, size_t);
        auto initialise = reinterpret_cast<Initialise>(
            dlsym(DLL_GetFunction(ids_.begin()->second)->module, "TVExtensionInitialise"));
        ASSERT_NE(initialise, nullptr);
        TVRunnerInterface table;
        FillTable(&table);
        initialise(&table, sizeof table);
    }

    RValue& Call(const std::string& name, std::vector<RValue> args = {}) {
        DLL_Call(nullptr, nullptr, ids_.at(name), int(args.size()), args.data(), &result_);
        for (RValue& arg : args) Value_Free(&arg);
        return result_;
    }
    static RValue Text(const char* text) {
        RValue v;
        Value_InitString(&v, text);
        return v;
    }
    static RValue Real(double real) {
        RValue v;
        Value_InitReal(&v, real);
        return v;
    }
    // The answers posted so far, as their maps.
    std::vector<std::map<std::string, Entry>> Answers() const {
        std::vector<std::map<std::string, Entry>> answers;
        for (const auto& [map, subtype] : s_posts) {
            EXPECT_EQ(subtype, 69);
            answers.push_back(s_maps[map]);
        }
        return answers;
    }

    static constexpr const char* kSwitches[] = {"STEAMWORKS_REFUSE_CALLS", "STEAMWORKS_FAIL_ANSWERS",
                                                "STEAMWORKS_HOLD_UPDATES", "STEAMWORKS_EMPTY_STORE",
                                                "STEAMWORKS_CALL_LOG", "STEAMWORKS_PERSONA_NAME",
                                                "STEAMWORKS_FRIENDS", "STEAMWORKS_USER_ID",
                                                "STEAMWORKS_NOT_INITIALISED", "STEAMWORKS_NOT_LOGGED_ON",
                                                "STEAMWORKS_POST_ANSWER"};
    std::map<std::string, int32_t> ids_;
};

TEST_F(SteamStandIn, EveryDeclaredFunctionIsExportedAndTheSessionIsReady) {
    Start();
    EXPECT_EQ(ids_.size(), 131u);
    const std::vector<std::string> declared = DeclaredFunctions();
    EXPECT_EQ(ExportedFunctions(STEAMWORKS_LIBRARY), std::set<std::string>(declared.begin(), declared.end()))
        << "declarations and exports match one to one";
    EXPECT_EQ(Call("steam_initialised").real, 1);
    EXPECT_EQ(Call("steam_is_user_logged_on").real, 1);
    EXPECT_EQ(Call("steam_stats_ready").real, 1);
    EXPECT_STREQ(Call("steam_get_persona_name").str->text, "Player");
    EXPECT_EQ(Call("steam_lobby_get_member_count").real, 0) << "an answer that waits for its callers";
}

TEST_F(SteamStandIn, UploadsAnswerOnlyThroughUpdate) {
    Start();
    const double first = Call("steam_upload_score", {Text("level_1"), Real(12.5)}).real;
    EXPECT_GT(first, 0.5);
    EXPECT_TRUE(Answers().empty()) << "nothing arrives before steam_update";
    Call("steam_update");
    ASSERT_EQ(Answers().size(), 1u);
    auto answer = Answers()[0];
    EXPECT_EQ(std::get<std::string>(answer["event_type"]), "leaderboard_upload");
    EXPECT_EQ(std::get<double>(answer["post_id"]), first);
    EXPECT_EQ(std::get<std::string>(answer["lb_name"]), "level_1");
    EXPECT_EQ(std::get<double>(answer["success"]), 1);
    EXPECT_EQ(std::get<double>(answer["score"]), 12.5);
    EXPECT_EQ(std::get<double>(answer["updated"]), 1);

    const double second = Call("steam_upload_score", {Text("level_1"), Real(20)}).real;
    EXPECT_GT(second, first);
    Call("steam_update");
    ASSERT_EQ(Answers().size(), 2u);
    EXPECT_EQ(std::get<double>(Answers()[1]["updated"]), 0) << "a slower time keeps the best";

    const double download = Call("steam_download_scores", {Text("level_1"), Real(1), Real(10)}).real;
    Call("steam_update");
    ASSERT_EQ(Answers().size(), 3u);
    answer = Answers()[2];
    EXPECT_EQ(std::get<std::string>(answer["event_type"]), "leaderboard_download");
    EXPECT_EQ(std::get<double>(answer["id"]), download);
    EXPECT_EQ(std::get<double>(answer["status"]), 1);
    EXPECT_EQ(std::get<double>(answer["num_entries"]), 1);
    json_object* entries = json_tokener_parse(std::get<std::string>(answer["entries"]).c_str());
    json_object* list = nullptr;
    ASSERT_TRUE(json_object_object_get_ex(entries, "entries", &list));
    ASSERT_EQ(json_object_array_length(list), 1u);
    json_object* row = json_object_array_get_idx(list, 0);
    json_object *rank = nullptr, *score = nullptr, *name = nullptr;
    json_object_object_get_ex(row, "rank", &rank);
    json_object_object_get_ex(row, "score", &score);
    json_object_object_get_ex(row, "name", &name);
    EXPECT_EQ(json_object_get_int(rank), 1);
    EXPECT_EQ(json_object_get_double(score), 12.5);
    EXPECT_STREQ(json_object_get_string(name), "Player");
    json_object_put(entries);
}

TEST_F(SteamStandIn, SwitchesRefuseFailHoldAndLog) {
    setenv("STEAMWORKS_REFUSE_CALLS", "1", 1);
    setenv("STEAMWORKS_FAIL_ANSWERS", "1", 1);
    setenv("STEAMWORKS_HOLD_UPDATES", "2", 1);
    setenv("STEAMWORKS_CALL_LOG", (root_ / "calls.jsonl").c_str(), 1);
    Start();
    EXPECT_EQ(Call("steam_upload_score", {Text("b"), Real(1)}).real, -1) << "refused";
    const double id = Call("steam_upload_score", {Text("b"), Real(1)}).real;
    EXPECT_GT(id, 0.5);
    Call("steam_update");
    Call("steam_update");
    EXPECT_TRUE(Answers().empty()) << "held for two updates";
    Call("steam_update");
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(std::get<double>(Answers()[0]["success"]), 0);
    EXPECT_EQ(std::get<double>(Answers()[0]["updated"]), 0);
    std::ifstream log(root_ / "calls.jsonl");
    std::string line;
    std::getline(log, line);
    EXPECT_EQ(line, "{\"function\":\"steam_upload_score\",\"arguments\":[\"b\",1.0],\"result\":-1.0}");
}

TEST_F(SteamStandIn, TheUserAndTheOverlayAnswerAsAnOfflineSessionDoes) {
    Start();
    EXPECT_STREQ(Call("steam_current_game_language").str->text, "english");
    EXPECT_STREQ(Call("steam_available_languages").str->text, "english");
    EXPECT_EQ(Call("steam_get_app_id").real, 480);
    EXPECT_EQ(Call("steam_get_user_account_id").real, 1) << "the low half of 76561197960265729";
    for (const char* query : {"steam_is_screenshot_requested", "steam_utils_is_steam_running_on_steam_deck",
                              "steam_is_overlay_enabled", "steam_is_overlay_activated", "steam_activate_overlay",
                              "steam_activate_overlay_browser", "steam_activate_overlay_user",
                              "steam_activate_overlay_store"}) {
        EXPECT_EQ(Call(query).real, 0) << query;
    }
    EXPECT_TRUE(Answers().empty());
}

TEST_F(SteamStandIn, SwitchesStopTheSessionOrTheUserAndPostANamedAnswerOnce) {
    setenv("STEAMWORKS_NOT_INITIALISED", "1", 1);
    setenv("STEAMWORKS_NOT_LOGGED_ON", "1", 1);
    setenv("STEAMWORKS_USER_ID", "4294967303", 1);
    Start();
    EXPECT_EQ(Call("steam_initialised").real, 0);
    EXPECT_EQ(Call("steam_is_user_logged_on").real, 0);
    EXPECT_EQ(Call("steam_get_user_account_id").real, 7) << "the id's low 32 bits";

    // Read at each update, while the game runs; posted once.
    Call("steam_update");
    EXPECT_TRUE(Answers().empty());
    setenv("STEAMWORKS_POST_ANSWER", "playback_status_has_changed", 1);
    Call("steam_update");
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(Answers()[0], (std::map<std::string, Entry>{{"event_type", std::string("playback_status_has_changed")}}));
    EXPECT_EQ(std::getenv("STEAMWORKS_POST_ANSWER"), nullptr);
    Call("steam_update");
    EXPECT_EQ(Answers().size(), 1u);
}

TEST_F(SteamStandIn, AchievementsAndStatsSurviveARestart) {
    Start();
    Call("steam_set_achievement", {Text("first_level")});
    Call("steam_set_stat_int", {Text("deaths"), Real(7)});
    Call("steam_upload_score", {Text("b"), Real(3)});
    Call("steam_update");
    Call("steam_shutdown");
    Start();
    EXPECT_EQ(Call("steam_get_achievement", {Text("first_level")}).real, 1);
    EXPECT_EQ(Call("steam_get_achievement", {Text("other")}).real, 0);
    EXPECT_EQ(Call("steam_get_stat_int", {Text("deaths")}).real, 7);
    const double count = Call("steam_get_leaderboard_entry_count", {Text("b")}).real;
    EXPECT_GT(count, 0.5) << "a request id";
    s_posts.clear();
    Call("steam_update");
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(std::get<std::string>(Answers()[0]["event_type"]), "leaderboard_entry_count");
    EXPECT_EQ(std::get<double>(Answers()[0]["id"]), count);
    EXPECT_EQ(std::get<double>(Answers()[0]["num_entries"]), 1);
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(root_ / "save")) files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<std::string>{"steamworks.json"}) << "no temporary file is left";

    setenv("STEAMWORKS_EMPTY_STORE", "1", 1);
    Start();
    EXPECT_EQ(Call("steam_get_achievement", {Text("first_level")}).real, 0);
}

// A board of the store file: its settings, and its entries as name and score.
struct StoredBoard {
    int sort = 0, display = 0;
    std::vector<std::pair<std::string, double>> entries;
};
std::map<std::string, StoredBoard> StoredBoards(const std::filesystem::path& file) {
    std::map<std::string, StoredBoard> boards;
    json_object* root = json_object_from_file(file.c_str());
    json_object* list = nullptr;
    if (root && json_object_object_get_ex(root, "leaderboards", &list)) {
        json_object_object_foreach(list, name, item) {
            json_object *sort = nullptr, *display = nullptr, *entries = nullptr;
            json_object_object_get_ex(item, "sort_method", &sort);
            json_object_object_get_ex(item, "display_type", &display);
            json_object_object_get_ex(item, "entries", &entries);
            StoredBoard& board = boards[name];
            board.sort = json_object_get_int(sort);
            board.display = json_object_get_int(display);
            for (size_t i = 0; i < json_object_array_length(entries); ++i) {
                json_object *entryName = nullptr, *score = nullptr;
                json_object_object_get_ex(json_object_array_get_idx(entries, i), "name", &entryName);
                json_object_object_get_ex(json_object_array_get_idx(entries, i), "score", &score);
                board.entries.push_back({json_object_get_string(entryName), json_object_get_double(score)});
            }
        }
    }
    json_object_put(root);
    return boards;
}

TEST_F(SteamStandIn, BoardsKeepTheSortAndDisplayTheyWereMadeWith) {
    Start();
    EXPECT_GT(Call("steam_create_leaderboard", {Text("points"), Real(2), Real(1)}).real, 0.5);
    EXPECT_GT(Call("steam_create_leaderboard", {Text("times"), Real(1), Real(3)}).real, 0.5);
    for (const auto& [sort, display] : {std::pair{0.0, 3.0}, {3.0, 3.0}, {1.0, 0.0}, {1.0, 4.0}, {1.5, 3.0}}) {
        EXPECT_EQ(Call("steam_create_leaderboard", {Text("bad"), Real(sort), Real(display)}).real, -1)
            << sort << " " << display;
    }
    EXPECT_EQ(s_console.size(), 5u) << "each refusal is named";
    // A board made by its first upload stays ascending when it is created afterwards.
    Call("steam_upload_score", {Text("first_use"), Real(10)});
    Call("steam_update");
    Call("steam_create_leaderboard", {Text("first_use"), Real(2), Real(1)});
    Call("steam_create_leaderboard", {Text("points"), Real(1), Real(3)});
    for (const auto& [board, score] : {std::pair{"points", 10.0}, {"points", 20.0}, {"points", 15.0},
                                       {"first_use", 20.0}, {"first_use", 5.0}}) {
        Call("steam_upload_score", {Text(board), Real(score)});
    }
    Call("steam_update");
    std::vector<double> updated;
    for (auto& answer : Answers()) {
        if (std::get<std::string>(answer["event_type"]) == "leaderboard_upload") updated.push_back(std::get<double>(answer["updated"]));
    }
    EXPECT_EQ(updated, (std::vector<double>{1, 1, 1, 0, 0, 1}));
    Call("steam_shutdown");

    const auto boards = StoredBoards(root_ / "save" / "steamworks.json");
    ASSERT_EQ(boards.size(), 3u) << "refused boards are not made";
    EXPECT_EQ(boards.at("points").sort, 2);
    EXPECT_EQ(boards.at("points").display, 1);
    EXPECT_EQ(boards.at("points").entries, (std::vector<std::pair<std::string, double>>{{"Player", 20}}));
    EXPECT_EQ(boards.at("times").sort, 1);
    EXPECT_EQ(boards.at("times").display, 3);
    EXPECT_EQ(boards.at("first_use").sort, 1);
    EXPECT_EQ(boards.at("first_use").display, 3);
    EXPECT_EQ(boards.at("first_use").entries, (std::vector<std::pair<std::string, double>>{{"Player", 5}}));
    Start();
    Call("steam_upload_score", {Text("points"), Real(30)});
    Call("steam_update");
    EXPECT_EQ(std::get<double>(Answers().back()["updated"]), 1) << "the sort method survives a restart";
}

TEST_F(SteamStandIn, DownloadsAnswerRanksTheUsersNeighboursAndFriends) {
    // Four other players and the user (id 7) on one board, and two friends.
    std::ofstream(root_ / "save" / "steamworks.json") << R"({"leaderboards": {"times": {"sort_method": 1,
        "display_type": 3, "entries": [{"name": "D", "userID": 4, "score": 40}, {"name": "A", "userID": 1, "score": 10},
        {"name": "Me", "userID": 7, "score": 30}, {"name": "B", "userID": 2, "score": 20},
        {"name": "C", "userID": 3, "score": 35}]}}})";
    setenv("STEAMWORKS_USER_ID", "7", 1);
    setenv("STEAMWORKS_FRIENDS", R"([["Ann", 25], ["Bob", 99]])", 1);
    Start();
    using Row = std::tuple<int, std::string, double>;
    const auto rows = [](const Entry& text) {
        std::vector<Row> list;
        json_object* root = json_tokener_parse(std::get<std::string>(text).c_str());
        json_object* entries = nullptr;
        json_object_object_get_ex(root, "entries", &entries);
        for (size_t i = 0; i < json_object_array_length(entries); ++i) {
            json_object *rank = nullptr, *name = nullptr, *score = nullptr;
            json_object_object_get_ex(json_object_array_get_idx(entries, i), "rank", &rank);
            json_object_object_get_ex(json_object_array_get_idx(entries, i), "name", &name);
            json_object_object_get_ex(json_object_array_get_idx(entries, i), "score", &score);
            list.push_back({json_object_get_int(rank), json_object_get_string(name), json_object_get_double(score)});
        }
        json_object_put(root);
        return list;
    };
    struct Case {
        const char* what;
        const char* function;
        std::vector<RValue> args;
        std::vector<Row> expected;
    };
    std::vector<Case> cases;
    cases.push_back({"a range", "steam_download_scores", {Text("times"), Real(2), Real(3)}, {{2, "B", 20}, {3, "Me", 30}}});
    cases.push_back({"a range past the end", "steam_download_scores", {Text("times"), Real(5), Real(9)}, {{5, "D", 40}}});
    cases.push_back({"around the user", "steam_download_scores_around_user", {Text("times"), Real(-1), Real(1)},
                     {{2, "B", 20}, {3, "Me", 30}, {4, "C", 35}}});
    cases.push_back({"around the user, no entry", "steam_download_scores_around_user", {Text("none"), Real(-1), Real(1)}, {}});
    cases.push_back({"friends ranked among the board", "steam_download_friends_scores", {Text("times")},
                     {{3, "Ann", 25}, {4, "Me", 30}, {7, "Bob", 99}}});
    for (Case& c : cases) {
        s_posts.clear();
        const double id = Call(c.function, std::move(c.args)).real;
        Call("steam_update");
        ASSERT_EQ(Answers().size(), 1u) << c.what;
        auto answer = Answers()[0];
        EXPECT_EQ(std::get<std::string>(answer["event_type"]), "leaderboard_download") << c.what;
        EXPECT_EQ(std::get<double>(answer["id"]), id) << c.what;
        EXPECT_EQ(std::get<double>(answer["num_entries"]), double(c.expected.size())) << c.what;
        EXPECT_EQ(rows(answer["entries"]), c.expected) << c.what;
    }
    s_posts.clear();
    const double count = Call("steam_get_leaderboard_entry_count", {Text("times")}).real;
    Call("steam_update");
    ASSERT_EQ(Answers().size(), 1u);
    EXPECT_EQ(std::get<std::string>(Answers()[0]["event_type"]), "leaderboard_entry_count");
    EXPECT_EQ(std::get<double>(Answers()[0]["id"]), count);
    EXPECT_EQ(std::get<double>(Answers()[0]["num_entries"]), 5) << "friends are not on the board";
}

TEST_F(SteamStandIn, AFriendsListOfAnotherShapeIsNamedAndGivesNoFriends) {
    for (const char* list : {"Ann", R"([["Ann"]])", R"([["Ann", "fast"]])", R"({"Ann": 1})"}) {
        setenv("STEAMWORKS_FRIENDS", list, 1);
        s_console.clear();
        s_posts.clear();
        Start();
        EXPECT_EQ(s_console.size(), 1u) << list;
        Call("steam_upload_score", {Text("b"), Real(1)});
        Call("steam_download_friends_scores", {Text("b")});
        Call("steam_update");
        ASSERT_EQ(Answers().size(), 2u) << list;
        EXPECT_EQ(std::get<double>(Answers()[1]["num_entries"]), 1) << list << ": the user alone";
        Call("steam_shutdown");
        std::filesystem::remove(root_ / "save" / "steamworks.json");
    }
}

}  // namespace
