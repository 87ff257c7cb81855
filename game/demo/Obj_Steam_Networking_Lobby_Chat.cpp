// The lobby screen's "Chat" button: sends the typed text to the lobby as a buffer, and prints each
// chat message received, both as its text and as the text read back from its bytes.
#include "demo/Buffers.h"

#include <string>

namespace {

using namespace game;

// Carries lobby chat both ways. A click opens a text dialog that answers later, and its id is kept
// in request; the dialog handler sends the text only when the answer carries that id. The second
// asynchronous handler picks out chat events and uses the message's index to fetch the same
// message twice, as text and as bytes. The buffers are temporary, made and deleted within one
// call.
void ChatCreate(const Code& code) {
    code.EventInherited();
    code.Set(Var<"text">, "Chat");
    code.Set(Var<"request">, -4);
}

// A second click overwrites the id, so an answer to the earlier dialog is then ignored.
void ChatLeftReleased(const Code& code) { code.Set(Var<"request">, code.Call<"get_string_async">("Text:", "")); }

void ChatDialog(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    if (!Equal(code.Call<"ds_map_find_value">(answer, "id"), code.Get(Var<"request">))) return;
    if (!code.Call<"ds_map_find_value">(answer, "status").Truth()) return;
    // Starts at one byte and grows to fit, as the length of the text is not known beforehand.
    const Value buffer = code.Call<"buffer_create">(1, demo::kBufferGrow, 1);
    code.Call<"buffer_write">(buffer, demo::kString, code.Call<"ds_map_find_value">(answer, "result"));
    code.Call<"steam_lobby_send_chat_message_buffer">(buffer);
    code.Call<"buffer_delete">(buffer);
}

void ChatAsync(const Code& code) {
    const Value answer = code.Get(BuiltinVar<"async_load">);
    // Other kinds of service answers arrive through this event too, and they leave here.
    if (!Equal(code.Call<"ds_map_find_value">(answer, "event_type"), Value("lobby_chat_message"))) return;
    const Value message = code.Call<"ds_map_find_value">(answer, "message_index");
    const Value sender = code.Call<"ds_map_find_value">(answer, "user_id");
    const std::string from =
        "A chat message from `" + code.Call<"string">(code.Call<"steam_get_user_persona_name_sync">(sender)).Text() + "`";
    const auto say = [&](const std::string& line) { code.Call<"show_debug_message">(line); };
    say(from + " (text): " + code.Call<"steam_lobby_get_chat_message_text">(message).Text());
    const Value buffer = code.Call<"buffer_create">(1, demo::kBufferGrow, 1);
    const Value ok = code.Call<"steam_lobby_get_chat_message_data">(message, buffer);
    say("Buffer Ok? " + code.Call<"string">(ok).Text());
    // Back to the first byte, so that the read covers the message from its beginning.
    code.Call<"buffer_seek">(buffer, demo::kSeekStart, 0);
    say(from + " (buffer): " + code.Call<"buffer_read">(buffer, demo::kText).Text());
    code.Call<"buffer_delete">(buffer);
}

GAME_OBJECT(Obj_Steam_Networking_Lobby_Chat, GAME_HANDLER(Create_0, ChatCreate), GAME_HANDLER(Mouse_7, ChatLeftReleased),
            GAME_HANDLER(Other_63, ChatDialog), GAME_HANDLER(Other_69, ChatAsync));

}  // namespace
