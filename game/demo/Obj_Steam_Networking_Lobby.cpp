// The lobby screen: the ping that bounces between the members with its running mean, the cursor
// sent to every other member every third step (and the local trail of circles), the packets
// received, the read-out of the lobby and its members, and leaving the lobby with the screen.
#include "demo/Buffers.h"

#include <string>

namespace {

using namespace game;

// Runs the lobby session from the instance's events. Create makes two buffers and a list of ping
// intervals that later events reuse, and CleanUp frees them. The alarm re-arms itself and sends
// the cursor position. The step handler empties the queue of received packets, passing a ping to
// Pinged and turning a cursor packet into a circle. Drawing takes the mean from rtt_curr, which
// Pinged updates, and asks the service for the rest.
constexpr int kTextFont = 17;
constexpr int kCircle = 215;
constexpr int kColourButton = 62;
constexpr int kCursorPeriod = 3;  // steps between two cursor packets
constexpr int kPingsKept = 10;

void LobbyCreate(const Code& code) {
    // Both buffers live as long as the instance, so their position must be set back to the start
    // before each use.
    code.Set(Var<"inbuf">, code.Call<"buffer_create">(16, demo::kBufferGrow, 1));
    code.Set(Var<"outbuf">, code.Call<"buffer_create">(16, demo::kBufferGrow, 1));
    code.Set(Var<"rtt_list">, code.Call<"ds_list_create">());
    code.Set(Var<"rtt_curr">, 0);
    // Pinged measures only while this is above 0. Starting at the current time makes the first
    // interval run from the creation of this instance to the first ping.
    code.Set(Var<"rtt_time">, code.Get(BuiltinVar<"current_time">));
    code.Call<"alarm_set">(0, 1);
}

void Circle(const Code& code, const Value& x, const Value& y, const Value& colour) {
    const Value circle = code.Call<"instance_create_depth">(x, y, 0, kCircle);
    // Set writes to the instance the code runs on, so With is needed to colour the new circle and
    // not the caller.
    code.With(circle, [&](const Code& made) { made.Set(BuiltinVar<"image_blend">, colour); });
}

void LobbyAlarm(const Code& code) {
    // An alarm fires once per setting; without this line the cursor would be sent a single time.
    code.Call<"alarm_set">(0, kCursorPeriod);
    // Read once, so the local circle and the packets carry the same position.
    const Value mouseX = code.Get(BuiltinVar<"mouse_x">), mouseY = code.Get(BuiltinVar<"mouse_y">);
    code.With(Value(kColourButton), [&](const Code& button) { Circle(button, mouseX, mouseY, button.Get(Var<"color_">)); });
    for (int i = 0; Less(Value(i), code.Call<"steam_lobby_get_member_count">()); ++i) {
        const Value member = code.Call<"steam_lobby_get_member_id">(i);
        if (Equal(member, code.Call<"steam_get_user_steam_id">())) continue;
        // One byte of type, four of colour and two for each coordinate: 1 + 4 + 2 + 2 = 9.
        // LobbyStep reads the fields in this same order, so a change here needs one there.
        const Value buffer = code.Call<"buffer_create">(9, demo::kBufferFixed, 1);
        code.Call<"buffer_write">(buffer, demo::kU8, demo::kCursorPacket);
        code.Call<"buffer_write">(buffer, demo::kU32, code.GetOn(Value(kColourButton), Var<"color_">));
        code.Call<"buffer_write">(buffer, demo::kU16, mouseX);
        code.Call<"buffer_write">(buffer, demo::kU16, mouseY);
        code.Call<"steam_net_packet_send">(member, buffer);
        code.Call<"buffer_delete">(buffer);
    }
}

// A ping measures the interval since the last one, keeps the last ten and goes straight back.
void Pinged(const Code& code, const Value& sender) {
    const Value list = code.Get(Var<"rtt_list">);
    const double now = code.Get(BuiltinVar<"current_time">).Real();
    if (Greater(code.Get(Var<"rtt_time">).Real(), 0)) {
        code.Call<"ds_list_add">(list, now - code.Get(Var<"rtt_time">).Real());
        // The newest interval is appended and the oldest sits at 0, so an eleventh entry pushes
        // out the first.
        if (Greater(code.Call<"ds_list_size">(list).Real(), kPingsKept)) code.Call<"ds_list_delete">(list, 0);
        double sum = 0;
        const int size = int(code.Call<"ds_list_size">(list).Real());
        for (int i = 0; i < size; ++i) sum += code.Call<"ds_list_find_value">(list, i).Real();
        // An entry was just added, so size is at least 1. Intervals of 30, 50 and 40 give 120 / 3
        // = 40.
        code.Set(Var<"rtt_curr">, sum / size);
    }
    // Stored only after the interval is taken; set earlier, it would make each interval 0.
    code.Set(Var<"rtt_time">, now);
    const Value out = code.Get(Var<"outbuf">);
    // Without the rewind each reply would be written one byte further into the buffer.
    code.Call<"buffer_seek">(out, demo::kSeekStart, 0);
    code.Call<"buffer_write">(out, demo::kU8, demo::kPingPacket);
    code.Call<"steam_net_packet_send">(sender, out);
}

void LobbyStep(const Code& code) {
    const Value in = code.Get(Var<"inbuf">);
    // Several packets may wait in one step, so the loop runs until none is left.
    while (code.Call<"steam_net_packet_receive">().Truth()) {
        const Value sender = code.Call<"steam_net_packet_get_sender_id">();
        code.Call<"steam_net_packet_get_data">(in);
        // The type is at byte 0, wherever reading the previous packet left the position.
        code.Call<"buffer_seek">(in, demo::kSeekStart, 0);
        const Value type = code.Call<"buffer_read">(in, demo::kU8);
        if (Equal(type, Value(demo::kPingPacket))) {
            Pinged(code, sender);
        } else if (Equal(type, Value(demo::kGreetPacket))) {
            code.Call<"show_debug_message">("Got a greet!");
        } else if (Equal(type, Value(demo::kCursorPacket))) {
            const Value colour = code.Call<"buffer_read">(in, demo::kU32);
            const Value x = code.Call<"buffer_read">(in, demo::kU16);
            const Value y = code.Call<"buffer_read">(in, demo::kU16);
            Circle(code, x, y, colour);
        } else {
            code.Call<"show_debug_message">("Unknown packet.");
        }
    }
}

std::string Text(const Code& code, const Value& value) { return code.Call<"string">(value).Text(); }

void LobbyDraw(const Code& code) {
    code.EventInherited();
    code.Call<"draw_set_font">(kTextFont);
    code.Call<"draw_set_valign">(0);
    code.Call<"draw_set_halign">(0);
    const auto line = [&](int y, const std::string& text) { code.Call<"draw_text">(50, y, text); };
    line(100, "Lobby ID: " + Text(code, code.Call<"steam_lobby_get_lobby_id">()));
    line(130, "Is Owner?: " + Text(code, code.Call<"steam_lobby_is_owner">()));
    line(160, "Owner: " + Text(code, code.Call<"steam_lobby_get_owner_id">()));
    line(190, "Ping: " + Text(code, code.Get(Var<"rtt_curr">)) + "ms");
    line(220, "Players: " + Text(code, code.Call<"steam_lobby_get_member_count">()));
    for (int i = 0; Less(Value(i), code.Call<"steam_lobby_get_member_count">()); ++i) {
        // Member rows follow the "Players" line at 220: member 0 stands at 250, member 3 at 250 +
        // 90 = 340.
        line(250 + 30 * i, Text(code, i) + ") " + Text(code, code.Call<"steam_lobby_get_member_id">(i)));
    }
}

// Leaving the screen leaves the lobby; the buffers and the list go with the screen.
void LobbyCleanUp(const Code& code) {
    code.Call<"steam_lobby_leave">();
    code.Call<"buffer_delete">(code.Get(Var<"inbuf">));
    code.Call<"buffer_delete">(code.Get(Var<"outbuf">));
    code.Call<"ds_list_destroy">(code.Get(Var<"rtt_list">));
}

// Alarm_0 answers the alarm numbered 0 that LobbyCreate and LobbyAlarm set.
GAME_OBJECT(Obj_Steam_Networking_Lobby, GAME_HANDLER(Create_0, LobbyCreate), GAME_HANDLER(Alarm_0, LobbyAlarm),
            GAME_HANDLER(Step_0, LobbyStep), GAME_HANDLER(Draw_0, LobbyDraw), GAME_HANDLER(CleanUp_0, LobbyCleanUp));

}  // namespace
