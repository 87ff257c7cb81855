// The matchmaking screen's "Create Lobby" button, which also takes the service's lobby answers:
// a created lobby is joined, a joined one gets its first ping and leads to the lobby screen, a
// listed lobby gets a row, and an invitation is joined.
#include "demo/Buffers.h"

#include <string>

namespace {

using namespace game;

constexpr int kPublicLobby = 2, kMembers = 2;
constexpr int kLobbyRoom = 142;
constexpr int kListSlot = 408;
// The rows stand right of the screen's buttons, as wide as the room left there, four of them on the
// 640 x 360 screen.
constexpr int kFirstRowX = 420, kFirstRowY = 100, kRowStep = 60;

void NetworkingCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Create Lobby");
}

void NetworkingLeftReleased(const Code& code) { code.Call<"steam_lobby_create">(kPublicLobby, kMembers); }

void Say(const Code& code, const std::string& line) { code.Call<"show_debug_message">(line); }

// The owner marks its lobby as the demo's and names itself; every member then pings the owner.
void Joined(const Code& code) {
    if (code.Call<"steam_lobby_is_owner">().Truth()) {
        code.Call<"steam_lobby_set_data">("isOrvaneTest", "true");
        code.Call<"steam_lobby_set_data">("Creator", code.Call<"steam_get_persona_name">());
    }
    const Value buffer = code.Call<"buffer_create">(16, demo::kBufferFixed, 1);
    code.Call<"buffer_write">(buffer, demo::kU8, demo::kPingPacket);
    const Value sent = code.Call<"steam_net_packet_send">(code.Call<"steam_lobby_get_owner_id">(), buffer);
    Say(code, "Initial ping:" + code.Call<"string">(sent).Text());
    code.Call<"buffer_delete">(buffer);
    code.Call<"room_goto">(kLobbyRoom);
}

void Listed(const Code& code) {
    for (int i = 0; Less(Value(i), code.Call<"steam_lobby_list_get_count">()); ++i) {
        const Value row = code.Call<"instance_create_depth">(kFirstRowX, kFirstRowY + kRowStep * i, 0, kListSlot);
        code.SetOn(row, Var<"index">, i);
        code.SetOn(row, Var<"lobby_id">, code.Call<"steam_lobby_list_get_lobby_id">(i));
        code.SetOn(row, Var<"creator">, code.Call<"steam_lobby_list_get_data">(i, "Creator"));
    }
}

void NetworkingAsync(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    const Value type = code.Call<"ds_map_find_value">(answer, "event_type");
    if (Equal(type, Value("lobby_created"))) {
        Say(code, "Lobby created: " + code.Call<"string">(code.Call<"steam_lobby_get_lobby_id">()).Text());
        code.Call<"steam_lobby_join_id">(code.Call<"steam_lobby_get_lobby_id">());
    } else if (Equal(type, Value("lobby_joined"))) {
        Joined(code);
    } else if (Equal(type, Value("lobby_list"))) {
        Listed(code);
    } else if (Equal(type, Value("lobby_join_requested"))) {
        code.Call<"steam_lobby_join_id">(code.Call<"ds_map_find_value">(answer, "lobby_id"));
    }
}

GAME_OBJECT(Obj_Steam_Networking, GAME_HANDLER(Create_0, NetworkingCreate), GAME_HANDLER(Mouse_7, NetworkingLeftReleased),
            GAME_HANDLER(Other_69, NetworkingAsync));

}  // namespace
