#include "SteamLobbies.h"

#include <algorithm>

bool Lobby::Has(int64_t member) const { return std::find(members.begin(), members.end(), member) != members.end(); }

void Lobby::Remove(int64_t member) {
    members.erase(std::remove(members.begin(), members.end(), member), members.end());
    if (owner == member) owner = members.empty() ? 0 : members.front();
}

Lobby* SteamLobbies::Current() {
    const auto found = lobbies.find(current);
    return found == lobbies.end() ? nullptr : &found->second;
}

std::vector<int64_t> SteamLobbies::Matching() const {
    std::vector<int64_t> ids;
    for (const auto& [id, lobby] : lobbies) {
        const bool all = std::all_of(filters.begin(), filters.end(), [&data = lobby.data](const auto& filter) {
            const auto value = data.find(filter.first);
            return value != data.end() && value->second == filter.second;
        });
        if (all) ids.push_back(id);
    }
    return ids;
}

void SteamLobbies::Enter(int64_t lobby, int64_t user) {
    if (current != lobby) Leave(user);
    Lobby& entered = lobbies[lobby];
    if (entered.members.empty()) entered.owner = user;
    if (!entered.Has(user)) entered.members.push_back(user);
    current = lobby;
}

void SteamLobbies::Leave(int64_t user) {
    Lobby* lobby = Current();
    current = 0;
    if (lobby == nullptr) return;
    lobby->Remove(user);
    for (FakePeer& peer : peers) {
        if (peer.joined && !peer.gone) lobby->Remove(peer.id);
        peer = FakePeer{peer.id};
    }
    if (lobby->members.empty() && !lobby->listed) {
        std::erase_if(lobbies, [&](const auto& entry) { return &entry.second == lobby; });
    }
}
