// The demo's networking sample against the stand-in's loopback lobbies: creating, listing and
// joining on the matchmaking screen, and the lobby screen's pings, cursors, chat and leaving.
#include "SteamDemoFixture.h"

#include <cmath>

namespace {

using namespace steamdemo;

constexpr int kLobbyRoom = 142, kMatchmakingRoom = 143;
constexpr int kListSlot = 408, kCircle = 215;
constexpr const char* kOwnLobby = "109775240000000001";
constexpr const char* kUser = "76561197960265729";
constexpr const char* kTwoLobbies = R"([[1234, "Ann"], [5678, "Bob"]])";

class SteamNetworkingTest : public Fixture {
protected:
    // Through the demo's entry to the matchmaking screen: the controller pumps the service.
    void ToMatchmaking() {
        EnterDemo();
        Goto(kMatchmakingRoom);
    }
    // Creates a lobby with the screen's button and waits for the lobby screen.
    void CreateLobby() {
        ToMatchmaking();
        Perform(Only("Obj_Steam_Networking"), 7);
        ASSERT_TRUE(game_->run_until([&] { return game_->room() == kLobbyRoom; }, 10));
    }
    std::string Text(const Value& value) { return game_->call("string", {value}).Text(); }
    std::vector<LoggedCall> Sent(const std::string& firstByte) {
        std::vector<LoggedCall> sent = Calls("steam_net_packet_send");
        std::erase_if(sent, [&](const LoggedCall& c) { return !c.data.starts_with(firstByte); });
        return sent;
    }
};

TEST_F(SteamNetworkingTest, CreatingALobbyJoinsItAsOwnerPingsItselfAndOpensTheLobbyScreen) {
    Boot("frame 5 click 110 100\n");
    ToMatchmaking();
    ASSERT_TRUE(game_->run_until([&] { return game_->room() == kLobbyRoom; }, 10));
    EXPECT_EQ(Lines("Lobby created: "), std::vector<std::string>{std::string("Lobby created: ") + kOwnLobby});
    EXPECT_EQ(Calls("steam_lobby_create").at(0).arguments, "[2.0,2.0]");
    const std::vector<LoggedCall> data = Calls("steam_lobby_set_data");
    ASSERT_EQ(data.size(), 2u);
    EXPECT_EQ(data[0].arguments, R"(["isOrvaneTest","true"])");
    EXPECT_EQ(data[1].arguments, R"(["Creator","Player"])");
    EXPECT_EQ(Lines("Initial ping:"), std::vector<std::string>{"Initial ping:1"});
    const std::vector<LoggedCall> pings = Sent("0A");
    ASSERT_FALSE(pings.empty());
    EXPECT_EQ(pings[0].data, "0A") << "one byte: the ping";
    EXPECT_EQ(Text(game_->call("steam_lobby_get_owner_id")), kUser) << "the owner is the user itself";
    EXPECT_EQ(Text(game_->call("steam_lobby_get_lobby_id")), kOwnLobby);
}

TEST_F(SteamNetworkingTest, RefreshListsTheDemosLobbiesInRowsAndDropsTheOldRows) {
    Boot("frame 5 click 110 140\nframe 12 click 110 140\nframe 20 mouse 0 0\n", {{"STEAMWORKS_LOBBIES", kTwoLobbies}});
    ToMatchmaking();
    const auto rows = [&] {
        std::vector<int> ids = game_->instances(kListSlot);
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    RunTo(10);
    EXPECT_EQ(Calls("steam_lobby_list_add_string_filter").at(0).arguments, R"(["isOrvaneTest","true",0.0])");
    const struct {
        double x, y;
        const char* id;
        const char* creator;
    } kRows[] = {{420, 100, "1234", "Ann"}, {420, 160, "5678", "Bob"}};
    ASSERT_EQ(rows().size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const int row = rows()[size_t(i)];
        EXPECT_EQ(game_->var(row, "x").Number(), kRows[i].x);
        EXPECT_EQ(game_->var(row, "y").Number(), kRows[i].y);
        EXPECT_EQ(game_->var(row, "index").Number(), i);
        EXPECT_EQ(Text(game_->var(row, "lobby_id")), kRows[i].id);
        EXPECT_EQ(game_->var(row, "creator").Text(), kRows[i].creator);
    }
    RunTo(16);
    EXPECT_EQ(rows().size(), 2u) << "the second list replaced the first";
    RunTo(21);
    EXPECT_TRUE(MatchesScreen("game_steam_matchmaking"));

    // A row's click joins its lobby.
    Perform(rows()[1], 7);
    ASSERT_TRUE(game_->run_until([&] { return game_->room() == kLobbyRoom; }, 10));
    EXPECT_EQ(Text(game_->call("steam_lobby_get_lobby_id")), "5678");
    EXPECT_TRUE(Calls("steam_lobby_set_data").empty()) << "a joiner writes no lobby data";
}

TEST_F(SteamNetworkingTest, AnEmptyListLeavesNoRow) {
    Boot();
    ToMatchmaking();
    for (const int y : {100, 160}) {
        game_->call("instance_create_depth", {Value::Of(420), Value::Of(y), Value::Of(0), Value::Of(kListSlot)});
    }
    Perform(Only("Obj_Steam_Networking_List"), 7);
    Run(3);
    EXPECT_TRUE(game_->instances(kListSlot).empty());
}

TEST_F(SteamNetworkingTest, SearchJoinsTheTypedLobbyOnlyFromItsLatestDialog) {
    Boot({}, {{"STEAMWORKS_LOBBIES", kTwoLobbies}});
    ToMatchmaking();
    const int search = Only("Obj_Steam_Networking_Join_Specific");
    s_typed = {std::nullopt, "", "abc"};
    for (int dialog = 0; dialog < 3; ++dialog) {
        Perform(search, 7);
        Run(2);
    }
    EXPECT_TRUE(Calls("steam_lobby_join_id").empty()) << "cancelled, empty, no number";
    EXPECT_TRUE(game_->running());

    s_typed = {"5678", "1234"};
    Perform(search, 7);
    Perform(search, 7);
    ASSERT_TRUE(game_->run_until([&] { return game_->room() == kLobbyRoom; }, 10));
    const std::vector<LoggedCall> joins = Calls("steam_lobby_join_id");
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_EQ(joins[0].arguments, "[1234.0]");
    EXPECT_EQ(Text(game_->call("steam_lobby_get_lobby_id")), "1234");
}

TEST_F(SteamNetworkingTest, AnInvitationIsJoined) {
    Boot({}, {{"STEAMWORKS_LOBBIES", kTwoLobbies}});
    ToMatchmaking();
    setenv("STEAMWORKS_POST_ANSWER", R"({"event_type": "lobby_join_requested", "lobby_id": 5678})", 1);
    ASSERT_TRUE(game_->run_until([&] { return game_->room() == kLobbyRoom; }, 10));
    EXPECT_EQ(Text(game_->call("steam_lobby_get_lobby_id")), "5678");
}

TEST_F(SteamNetworkingTest, AloneThePingBouncesAndTheLocalCursorLeavesCirclesThatLastTwoSeconds) {
    Boot("frame 1 mouse 200 150\n");
    CreateLobby();
    const int lobby = Only("Obj_Steam_Networking_Lobby");
    Run(20);
    const Value list = game_->var(lobby, "rtt_list");
    EXPECT_EQ(game_->call("ds_list_size", {list}).Number(), 10) << "the last ten intervals";
    double sum = 0;
    for (int i = 0; i < 10; ++i) sum += game_->call("ds_list_find_value", {list, Value::Of(i)}).Number();
    EXPECT_DOUBLE_EQ(game_->var(lobby, "rtt_curr").Number(), sum / 10);
    EXPECT_GE(Sent("0A").size(), 12u) << "the first ping and eleven replies at least";
    EXPECT_TRUE(Sent("0C").empty()) << "no other member, no cursor packet";

    // A circle every third step at the pointer, in the colour button's red, each for 120 frames.
    const std::vector<int> circles = game_->instances(kCircle);
    ASSERT_FALSE(circles.empty());
    EXPECT_EQ(game_->var(circles[0], "x").Number(), 200);
    EXPECT_EQ(game_->var(circles[0], "y").Number(), 150);
    EXPECT_EQ(game_->var(circles[0], "image_blend").Number(), 0x0000FF);
    std::vector<size_t> counts = {circles.size()};
    for (int step = 0; step < 6; ++step) {
        Run(1);
        counts.push_back(game_->instances(kCircle).size());
    }
    EXPECT_EQ(counts[3], counts[0] + 1);
    EXPECT_EQ(counts[6], counts[0] + 2);
    Run(150);
    EXPECT_EQ(game_->instances(kCircle).size(), 40u) << "120 frames of one circle every three";
}

TEST_F(SteamNetworkingTest, WithPeersCursorsTravelAsNineBytesAndEveryMemberHasARow) {
    Boot("frame 1 mouse 300 200\n", {{"STEAMWORKS_FAKE_PEERS", "2"}, {"STEAMWORKS_PEERS_LEAVE_AFTER", "40"}});
    CreateLobby();
    const int lobby = Only("Obj_Steam_Networking_Lobby"), colour = Only("Obj_Steam_Networking_Lobby_Color");
    for (int click = 0; click < 5; ++click) Perform(colour, 7);
    EXPECT_EQ(game_->var(colour, "text").Text(), "Orange");
    Run(3);
    EXPECT_EQ(game_->call("steam_lobby_get_member_count").Number(), 3);
    const size_t before = Sent("0C").size();
    Run(9);
    const std::vector<LoggedCall> cursors = Sent("0C");
    ASSERT_EQ(cursors.size(), before + 6) << "one packet per other member every third step";
    EXPECT_EQ(cursors.back().data, "0C FF A0 40 00 2C 01 C8 00");

    // The peers' own cursor packets: orange circles at (300, 200).
    bool peerCircle = false;
    for (const int circle : game_->instances(kCircle)) {
        peerCircle |= game_->var(circle, "x").Number() == 300 && game_->var(circle, "y").Number() == 200 &&
                      game_->var(circle, "image_blend").Number() == 0x40A0FF;
    }
    EXPECT_TRUE(peerCircle);

    const std::vector<float> tops = LineTops(Drawn(lobby));
    ASSERT_EQ(tops.size(), 8u) << "five lines and a row per member";
    for (size_t line = 0; line < tops.size(); ++line) EXPECT_NEAR(tops[line], 100 + 30 * line, 6) << line;

    Run(40);
    EXPECT_EQ(game_->call("steam_lobby_get_member_count").Number(), 1) << "the peers left";
}

TEST_F(SteamNetworkingTest, SevenClicksBringTheColourBackToRed) {
    Boot();
    Goto(kLobbyRoom);
    const int colour = Only("Obj_Steam_Networking_Lobby_Color");
    const char* kNames[] = {"Purple", "Blue", "Yellow", "Green", "Orange", "Black", "Red"};
    const int kColours[] = {0x800080, 0xFF0000, 0x00FFFF, 0x008000, 0x40A0FF, 0x000000, 0x0000FF};
    EXPECT_EQ(game_->var(colour, "text").Text(), "Red");
    for (int click = 0; click < 7; ++click) {
        Perform(colour, 7);
        EXPECT_EQ(game_->var(colour, "text").Text(), kNames[click]) << click;
        EXPECT_EQ(game_->var(colour, "color_").Number(), kColours[click]) << click;
    }
}

TEST_F(SteamNetworkingTest, AChatMessageTravelsAsABufferAndComesBack) {
    Boot();
    CreateLobby();
    s_typed = {"hi"};
    Perform(Only("Obj_Steam_Networking_Lobby_Chat"), 7);
    Run(3);
    const std::vector<LoggedCall> sent = Calls("steam_lobby_send_chat_message_buffer");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, "68 69 00");
    EXPECT_EQ(Lines("A chat message from "), (std::vector<std::string>{"A chat message from `Player` (text): hi",
                                                                        "A chat message from `Player` (buffer): hi"}));
    EXPECT_EQ(Lines("Buffer Ok? "), std::vector<std::string>{"Buffer Ok? 1"});
}

TEST_F(SteamNetworkingTest, SetOwnerHandsTheLobbyToAMemberAndAnIndexOutsideChangesNothing) {
    Boot({}, {{"STEAMWORKS_FAKE_PEERS", "1"}});
    CreateLobby();
    Run(2);
    const int button = Only("Obj_Steam_Networking_Lobby_setOwner");
    s_typed = {"5"};
    Perform(button, 7);
    Run(2);
    EXPECT_EQ(Text(game_->call("steam_lobby_get_owner_id")), kUser);
    s_typed = {"1"};
    Perform(button, 7);
    Run(2);
    EXPECT_EQ(Text(game_->call("steam_lobby_get_owner_id")), Text(game_->call("steam_lobby_get_member_id", {Value::Of(1)})));
    EXPECT_EQ(game_->call("steam_lobby_is_owner").Number(), 0);
}

TEST_F(SteamNetworkingTest, LeavingTheScreenLeavesTheLobbyAndFreesItsBuffersAndList) {
    Boot();
    CreateLobby();
    int back = -1;
    for (const int id : game_->instances("Obj_Steam_Goto")) back = id;
    Perform(back, 7);
    Run(1);
    EXPECT_EQ(game_->room(), kMainRoom);
    LiftOpeningWipe();
    EXPECT_EQ(Calls("steam_lobby_leave").size(), 1u);
    EXPECT_EQ(game_->call("steam_lobby_get_member_count").Number(), 0);

    // The buffers and lists that exist, by probing their handles.
    const auto counts = [&] {
        int buffers = 0, lists = 0;
        for (int handle = 0; handle < 512; ++handle) {
            buffers += game_->call("buffer_exists", {Value::Of(handle)}).Number() != 0;
            lists += game_->call("ds_exists", {Value::Of(handle), Value::Of(2)}).Number() != 0;
        }
        return std::make_pair(buffers, lists);
    };
    const auto before = counts();
    for (int visit = 0; visit < 20; ++visit) {
        Goto(kLobbyRoom);
        Goto(kMainRoom);
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(Calls("steam_lobby_leave").size(), 21u);
}

TEST_F(SteamNetworkingTest, TheLobbyScreenShowsTheLobbyItsMembersAndTheTrail) {
    // The service is pumped by hand and then left alone, so that no ping changes the read-out.
    Boot("frame 1 mouse 320 300\n", {{"STEAMWORKS_FAKE_PEERS", "1"}});
    game_->call("steam_lobby_create", {Value::Of(2), Value::Of(2)});
    game_->call("steam_update");
    game_->call("steam_update");
    Goto(kLobbyRoom);
    Run(8);
    EXPECT_TRUE(MatchesScreen("game_steam_lobby"));
}

}  // namespace
