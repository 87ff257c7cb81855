#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gamedata {

// The string tables written beside the data file: "i18n/<code>.json" for every language of the
// game, each copied as written from the sources. Every table must hold exactly the keys of en.json
// (a key is the dotted path of a member that is not a group). Returns (file name, contents) pairs in
// the order of the game's language table; a missing or malformed table, or one that lacks a key of
// en.json or has one that en.json lacks, is a SourceError naming the file and the key.
std::vector<std::pair<std::string, std::string>> BuildLocaleFiles(const std::string& sourceDirectory);

}  // namespace gamedata
