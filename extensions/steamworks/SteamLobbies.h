#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

// The offline stand-in's lobbies: a loopback inside one process. The user's own lobbies, lobbies
// listed by a test switch, made-up peers that join the user's lobby, and the packets and chat
// messages between them. Ids are the service's 64-bit ids; 0 stands for none.

struct Lobby {
    bool listed = false;  // made by the test switch: it stays when its members leave
    int64_t owner = 0;
    std::vector<int64_t> members;
    std::map<std::string, std::string> data;

    bool Has(int64_t member) const;
    void Remove(int64_t member);
};

struct Packet {
    int64_t sender = 0, target = 0;
    std::vector<uint8_t> bytes;
};

// A made-up member: it joins the user's lobby, answers pings, sends its cursor every third update
// and, when told to, leaves after a number of updates.
struct FakePeer {
    int64_t id = 0;
    bool joined = false, gone = false;
    int updates = 0;
};

struct ChatMessage {
    int64_t sender = 0;
    std::vector<uint8_t> bytes;
};

struct SteamLobbies {
    std::map<int64_t, Lobby> lobbies;
    int64_t current = 0;  // the user's lobby
    int64_t nextLobby = 0;
    std::map<std::string, std::string> filters;  // equality filters of the next list request
    std::vector<int64_t> list;                   // the last list answered
    std::deque<Packet> waiting;                  // sent, readable from the next update on
    std::deque<Packet> readable;                 // for the user to receive
    Packet received;                             // the packet the user received last
    std::vector<ChatMessage> chat;
    std::vector<FakePeer> peers;
    int peersLeaveAfter = 0;  // updates in the lobby after which the peers leave; 0: they stay

    Lobby* Current();
    // The lobbies whose data hold every filter's value, in id order.
    std::vector<int64_t> Matching() const;
    // The user enters the lobby (made when it is new), leaving the one it was in.
    void Enter(int64_t lobby, int64_t user);
    // The user leaves its lobby; an owner hands the lobby to the next member, and a lobby left empty
    // goes.
    void Leave(int64_t user);
};
