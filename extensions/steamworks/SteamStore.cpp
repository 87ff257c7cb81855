#include "SteamStore.h"

#include <json-c/json.h>

#include <algorithm>
#include <cstdio>

namespace {

json_object* Member(json_object* parent, const char* key, json_type type) {
    json_object* value = nullptr;
    return json_object_object_get_ex(parent, key, &value) && json_object_is_type(value, type) ? value : nullptr;
}

// A whole number of the file within [low, high], or the fallback.
int Setting(json_object* board, const char* key, int low, int high, int fallback) {
    json_object* value = Member(board, key, json_type_int);
    if (value == nullptr) return fallback;
    const int64_t number = json_object_get_int64(value);
    return number >= low && number <= high ? int(number) : fallback;
}

// Details are kept in the file as hexadecimal pairs; a pair that is none ends them.
std::string ToHex(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}
int HexDigit(char c) {
    return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}
std::string FromHex(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i + 1 < text.size() && bytes.size() < kMaxDetails; i += 2) {
        const int high = HexDigit(text[i]), low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) break;
        bytes += char(high * 16 + low);
    }
    return bytes;
}

void ReadBoard(json_object* item, Leaderboard& board) {
    board.sortMethod = Setting(item, "sort_method", kSortAscending, kSortDescending, kSortAscending);
    board.displayType = Setting(item, "display_type", kDisplayNumeric, kDisplayMilliseconds, kDisplayMilliseconds);
    json_object* entries = Member(item, "entries", json_type_array);
    for (size_t i = 0; entries && i < json_object_array_length(entries); ++i) {
        json_object* row = json_object_array_get_idx(entries, i);
        json_object *name = nullptr, *user = nullptr, *score = nullptr;
        if (!json_object_object_get_ex(row, "name", &name) || !json_object_object_get_ex(row, "userID", &user) ||
            !json_object_object_get_ex(row, "score", &score)) {
            continue;
        }
        json_object* details = Member(row, "details", json_type_string);
        board.entries.push_back({json_object_get_string(name), json_object_get_double(user), json_object_get_double(score),
                                 details ? FromHex(json_object_get_string(details)) : std::string()});
    }
    std::stable_sort(board.entries.begin(), board.entries.end(),
                     [&](const LeaderboardEntry& a, const LeaderboardEntry& b) { return board.Ahead(a.score, b.score); });
}

}  // namespace

int Leaderboard::RankOfUser(double userId) const {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].userId == userId) return int(i + 1);
    }
    return 0;
}

void SteamStore::Load(const std::string& path) {
    *this = SteamStore{};
    json_object* root = json_object_from_file(path.c_str());
    if (root == nullptr) return;
    if (json_object* list = Member(root, "leaderboards", json_type_object)) {
        json_object_object_foreach(list, name, item) {
            if (json_object_is_type(item, json_type_object)) ReadBoard(item, boards[name]);
        }
    }
    if (json_object* list = Member(root, "achievements", json_type_object)) {
        json_object_object_foreach(list, name, value) achievements[name] = json_object_get_boolean(value);
    }
    if (json_object* list = Member(root, "stats", json_type_object)) {
        json_object_object_foreach(list, name, value) stats[name] = json_object_get_double(value);
    }
    if (json_object* list = Member(root, "rates", json_type_object)) {
        json_object_object_foreach(list, name, value) {
            json_object* amount = Member(value, "amount", json_type_double);
            json_object* length = Member(value, "length", json_type_double);
            if (amount && length) rates[name] = {json_object_get_double(amount), json_object_get_double(length)};
        }
    }
    json_object_put(root);
}

bool SteamStore::Save(const std::string& path) const {
    json_object* root = json_object_new_object();
    json_object* list = json_object_new_object();
    for (const auto& [name, board] : boards) {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "sort_method", json_object_new_int(board.sortMethod));
        json_object_object_add(item, "display_type", json_object_new_int(board.displayType));
        json_object* entries = json_object_new_array();
        for (const LeaderboardEntry& row : board.entries) {
            json_object* entry = json_object_new_object();
            json_object_object_add(entry, "name", json_object_new_string(row.name.c_str()));
            json_object_object_add(entry, "userID", json_object_new_double(row.userId));
            json_object_object_add(entry, "score", json_object_new_double(row.score));
            if (!row.details.empty()) json_object_object_add(entry, "details", json_object_new_string(ToHex(row.details).c_str()));
            json_object_array_add(entries, entry);
        }
        json_object_object_add(item, "entries", entries);
        json_object_object_add(list, name.c_str(), item);
    }
    json_object_object_add(root, "leaderboards", list);
    list = json_object_new_object();
    for (const auto& [name, achieved] : achievements) json_object_object_add(list, name.c_str(), json_object_new_boolean(achieved));
    json_object_object_add(root, "achievements", list);
    list = json_object_new_object();
    for (const auto& [name, value] : stats) json_object_object_add(list, name.c_str(), json_object_new_double(value));
    json_object_object_add(root, "stats", list);
    list = json_object_new_object();
    for (const auto& [name, sums] : rates) {
        json_object* item = json_object_new_object();
        json_object_object_add(item, "amount", json_object_new_double(sums.amount));
        json_object_object_add(item, "length", json_object_new_double(sums.length));
        json_object_object_add(list, name.c_str(), item);
    }
    json_object_object_add(root, "rates", list);
    const std::string temporary = path + ".tmp";
    const bool written = json_object_to_file_ext(temporary.c_str(), root, JSON_C_TO_STRING_PRETTY) == 0;
    json_object_put(root);
    if (!written || std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

void SteamStore::Create(const std::string& board, int sortMethod, int displayType) {
    if (boards.count(board) != 0) return;
    Leaderboard& made = boards[board];
    made.sortMethod = sortMethod;
    made.displayType = displayType;
}

bool SteamStore::Upload(const std::string& board, const LeaderboardEntry& entry, bool force) {
    Leaderboard& target = boards[board];
    std::vector<LeaderboardEntry>& rows = target.entries;
    auto mine = std::find_if(rows.begin(), rows.end(), [&](const LeaderboardEntry& row) { return row.userId == entry.userId; });
    if (mine != rows.end()) {
        if (!force && !target.Ahead(entry.score, mine->score)) return false;
        rows.erase(mine);
    }
    const auto at = std::upper_bound(rows.begin(), rows.end(), entry, [&](const LeaderboardEntry& a, const LeaderboardEntry& b) {
        return target.Ahead(a.score, b.score);
    });
    rows.insert(at, entry);
    return true;
}


void SteamStore::AddRate(const std::string& stat, double amount, double length) {
    RateSums& sums = rates[stat];
    sums.amount += amount;
    sums.length += length;
    stats[stat] = sums.length > 0 ? sums.amount / sums.length : 0;
}
