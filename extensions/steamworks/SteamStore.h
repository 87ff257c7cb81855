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
};

struct SteamStore {
    // Boards keep one entry per user, sorted ascending (a lower score ranks higher: times).
    std::map<std::string, std::vector<LeaderboardEntry>> boards;
    std::map<std::string, bool> achievements;
    std::map<std::string, double> stats;

    // Reads the file; a missing or unreadable file gives an empty store.
    void Load(const std::string& path);
    // Writes a temporary file beside it and puts it in the file's place; false when that fails.
    bool Save(const std::string& path) const;

    // The user's entry on the board (made on first use); whether the score improved it.
    bool Upload(const std::string& board, const LeaderboardEntry& entry);
    // 1-based rank of the user on the board; 0 when absent.
    int RankOf(const std::string& board, double userId) const;
};
