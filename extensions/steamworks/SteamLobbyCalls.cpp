// The stand-in's lobbies: a loopback inside this process. The user creates, lists, joins and
// leaves lobbies, sends packets to members and chat messages to the lobby; lobbies of other players
// and made-up peers come from the switches.
#include "SteamLobbies.h"
#include "StandIn.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstdio>

using namespace standin;

namespace {

// The made-up peers' ids follow the user's, as do those of the listed lobbies' owners.
constexpr int64_t kPeerIdOffset = 1000, kListedOwnerOffset = 2000;
constexpr int kPeerCursorPeriod = 3;
constexpr uint8_t kPingPacket = 10, kCursorPacket = 12;
constexpr uint32_t kPeerCursorColour = 0x40A0FF;
constexpr uint16_t kPeerCursorX = 300, kPeerCursorY = 200;
// Lobby ids of the user's own lobbies start here, as the service's ids are large numbers.
constexpr int64_t kFirstLobbyId = 109775240000000001;

SteamLobbies s_lobbies;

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

// A member came (flags 1) or went (2).
void PostChatUpdate(int64_t lobby, int64_t member, int flags) {
    Post([=](int32_t map) {
        AddText(map, "event_type", "lobby_chat_update");
        AddId(map, "lobby_id", lobby);
        AddId(map, "user_id", member);
        AddReal(map, "change_flags", flags);
    });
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

}  // namespace

std::string standin::Lobbies_PersonaOf(int64_t id) {
    if (id == s_settings.userId64) return s_settings.personaName;
    for (size_t k = 0; k < s_lobbies.peers.size(); ++k) {
        if (s_lobbies.peers[k].id == id) return "Peer " + std::to_string(k + 1);
    }
    return "";
}

void standin::Lobbies_Start() {
    s_lobbies = SteamLobbies{};
    ListLobbies(s_settings.lobbies);
    for (int k = 0; k < s_settings.fakePeers; ++k) s_lobbies.peers.push_back({s_settings.userId64 + kPeerIdOffset + k});
    s_lobbies.peersLeaveAfter = s_settings.peersLeaveAfter;
}

// Packets sent before this update arrive: the user's become readable, a peer answers a ping.
void standin::Lobbies_DeliverPackets() {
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

// The made-up peers' turn at an update: they join the user's lobby, send their cursor, and leave
// when their time is up.
void standin::Lobbies_StepPeers() {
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
