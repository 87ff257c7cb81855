#pragma once

#include <string>
#include <utility>
#include <vector>

namespace gamedata {

// The string tables written beside the data file: "i18n/en.json" as written, and for every other
// locale of the game a copy whose texts are prefixed "[<code>] " so that untranslated text shows.
// Returns (file name, contents) pairs; a missing or malformed en.json is a SourceError.
std::vector<std::pair<std::string, std::string>> BuildLocaleFiles(const std::string& sourceDirectory);

}  // namespace gamedata
