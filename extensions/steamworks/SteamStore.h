#pragma once

#include <map>
#include <string>
#include <vector>

// What the offline stand-in keeps between runs: leaderboards, achievements and stats, in one JSON
// file of the save area. Board and stat names are keys inside that file, never file names.

struct LeaderboardEntry {
    std::string name;
    double userId = 0;
    double score = 0;
    std::string details;  // the bytes uploaded with the score, at most kMaxDetails
};

// The most bytes of details an entry keeps: the service's 64 whole numbers of 32 bits.
inline constexpr size_t kMaxDetails = 256;

// An average rate: the amounts and the lengths of time counted so far.
struct RateSums {
    double amount = 0;
    double length = 0;
};

// The service's numbering of how a board ranks its scores and how it shows them.
inline constexpr int kSortAscending = 1, kSortDescending = 2;
inline constexpr int kDisplayNumeric = 1, kDisplaySeconds = 2, kDisplayMilliseconds = 3;

struct Leaderboard {
    // A board made on first use ranks lower scores first (times) and shows them as milliseconds.
    int sortMethod = kSortAscending;
    int displayType = kDisplayMilliseconds;
    // One entry per user, best first.
    std::vector<LeaderboardEntry> entries;

    // Whether score a ranks before score b.
    bool Ahead(double a, double b) const { return sortMethod == kSortDescending ? a > b : a < b; }
    // 1-based rank of the user's entry; 0 when the user has none.
    int RankOfUser(double userId) const;
};

struct SteamStore {
    std::map<std::string, Leaderboard> boards;
    std::map<std::string, bool> achievements;
    std::map<std::string, double> stats;
    // The sums behind each average-rate stat, whose value in `stats` is their quotient.
    std::map<std::string, RateSums> rates;

    // Reads the file; a missing or unreadable file gives an empty store.
    void Load(const std::string& path);
    // Writes a temporary file beside it and puts it in the file's place; false when that fails.
    bool Save(const std::string& path) const;

    // The board of the name, made with the sort method and display type when it is new; a board
    // that exists keeps its own.
    void Create(const std::string& board, int sortMethod, int displayType);
    // The user's entry on the board (made on first use); whether the score improved it. A forced
    // upload replaces the entry whatever its score.
    bool Upload(const std::string& board, const LeaderboardEntry& entry, bool force = false);
    // Adds one sample to an average-rate stat.
    void AddRate(const std::string& stat, double amount, double length);
};
