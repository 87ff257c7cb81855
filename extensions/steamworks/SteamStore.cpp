#include "SteamStore.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstdio>

namespace {

json_object* Object(json_object* parent, const char* key) {
    json_object* value = nullptr;
    return json_object_object_get_ex(parent, key, &value) && json_object_is_type(value, json_type_object) ? value
                                                                                                           : nullptr;
}

}  // namespace

void SteamStore::Load(const std::string& path) {
    *this = SteamStore{};
    json_object* root = json_object_from_file(path.c_str());
    if (root == nullptr) return;
    if (json_object* list = Object(root, "leaderboards")) {
        json_object_object_foreach(list, board, entries) {
            std::vector<LeaderboardEntry>& rows = boards[board];
            for (size_t i = 0; json_object_is_type(entries, json_type_array) && i < json_object_array_length(entries); ++i) {
                json_object* row = json_object_array_get_idx(entries, i);
                json_object *name = nullptr, *user = nullptr, *score = nullptr;
                if (!json_object_object_get_ex(row, "name", &name) || !json_object_object_get_ex(row, "userID", &user) ||
                    !json_object_object_get_ex(row, "score", &score)) {
                    continue;
                }
                rows.push_back({json_object_get_string(name), json_object_get_double(user), json_object_get_double(score)});
            }
            std::stable_sort(rows.begin(), rows.end(),
                             [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score < b.score; });
        }
    }
    if (json_object* list = Object(root, "achievements")) {
        json_object_object_foreach(list, name, value) achievements[name] = json_object_get_boolean(value);
    }
    if (json_object* list = Object(root, "stats")) {
        json_object_object_foreach(list, name, value) stats[name] = json_object_get_double(value);
    }
    json_object_put(root);
}

bool SteamStore::Save(const std::string& path) const {
    json_object* root = json_object_new_object();
    json_object* list = json_object_new_object();
    for (const auto& [board, rows] : boards) {
        json_object* entries = json_object_new_array();
        for (const LeaderboardEntry& row : rows) {
            json_object* item = json_object_new_object();
            json_object_object_add(item, "name", json_object_new_string(row.name.c_str()));
            json_object_object_add(item, "userID", json_object_new_double(row.userId));
            json_object_object_add(item, "score", json_object_new_double(row.score));
            json_object_array_add(entries, item);
        }
        json_object_object_add(list, board.c_str(), entries);
    }
    json_object_object_add(root, "leaderboards", list);
    list = json_object_new_object();
    for (const auto& [name, achieved] : achievements) json_object_object_add(list, name.c_str(), json_object_new_boolean(achieved));
    json_object_object_add(root, "achievements", list);
    list = json_object_new_object();
    for (const auto& [name, value] : stats) json_object_object_add(list, name.c_str(), json_object_new_double(value));
    json_object_object_add(root, "stats", list);
    const std::string temporary = path + ".tmp";
    const bool written = json_object_to_file_ext(temporary.c_str(), root, JSON_C_TO_STRING_PRETTY) == 0;
    json_object_put(root);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

bool SteamStore::Upload(const std::string& board, const LeaderboardEntry& entry) {
    std::vector<LeaderboardEntry>& rows = boards[board];
    auto mine = std::find_if(rows.begin(), rows.end(), [&](const LeaderboardEntry& row) { return row.userId == entry.userId; });
    if (mine != rows.end()) {
        if (mine->score <= entry.score) return false;
        rows.erase(mine);
    }
    const auto at = std::upper_bound(rows.begin(), rows.end(), entry,
                                     [](const LeaderboardEntry& a, const LeaderboardEntry& b) { return a.score < b.score; });
    rows.insert(at, entry);
    return true;
}

int SteamStore::RankOf(const std::string& board, double userId) const {
    const auto found = boards.find(board);
    if (found == boards.end()) return 0;
    for (size_t i = 0; i < found->second.size(); ++i) {
        if (found->second[i].userId == userId) return int(i + 1);
    }
    return 0;
}
