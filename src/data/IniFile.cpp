/*
 * Parses INI text into sections and their keys, kept in file order, and finds values by a linear
 * search with exact, case-sensitive names.
 */
#include "data/IniFile.h"

#include "data/LoadSave.h"
#include "runtime/MemoryManager.h"

namespace {

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

IniFile::IniFile(std::string_view text) { Parse(text); }

// If the read fails, the sections parsed earlier stay as they were.
bool IniFile::Load(const char* path) {
    int size = 0;
    char* block = LoadSave_ReadFile(path, &size);
    if (!block) return false;
    Parse(std::string_view(block, size_t(size)));
    MemoryManager_Free(block);
    return true;
}

void IniFile::Parse(std::string_view text) {
    sections_.clear();
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            // For "[ab]" close is 3, so two characters are taken; without a bracket the rest of
            // the line is the name.
            sections_.push_back({std::string(Trim(line.substr(1, close == std::string_view::npos ? close : close - 1))), {}});
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        // Keys ahead of any header go into a section with an empty name.
        if (sections_.empty()) sections_.push_back({});
        // Only the first equals sign splits: "a=b=c" gives the value "b=c".
        sections_.back().keys.push_back({std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))});
    }
}

// Sections of the same name are searched in turn, and the first match wins. The pointer is valid
// only until the next Parse.
const char* IniFile::Find(const char* section, const char* key) const {
    for (const Section& s : sections_) {
        if (s.name != section) continue;
        for (const Key& k : s.keys) {
            if (k.name == key) return k.value.c_str();
        }
    }
    return nullptr;
}
