#pragma once

#include <string>
#include <string_view>
#include <vector>

// An ini file held in memory: sections of keys with text values. Lines are "[section]",
// "key=value" (white space around both trimmed) or comments starting with ';' or '#'; keys before
// the first section belong to a section with the empty name. Lookups match names exactly.
class IniFile {
public:
    struct Key {
        std::string name;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Key> keys;
    };

    IniFile() = default;
    explicit IniFile(std::string_view text);

    // The file at the unchanged path; false when it cannot be read.
    bool Load(const char* path);

    // The value of the first matching key of the first matching section that has it; null when none.
    const char* Find(const char* section, const char* key) const;

    const std::vector<Section>& Sections() const { return sections_; }

private:
    void Parse(std::string_view text);

    std::vector<Section> sections_;
};
