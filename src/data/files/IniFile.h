#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>

// Ini files: the game's settings and controls files and the runner's "options.ini". A text of
// "[section]" headers and "key=value" lines is parsed into sections of keys, which answer
// lookups, take changes, and are written back whole.
//
// Sections, and the keys of each section, are held newest first: a parsed file keeps them in the
// reverse of their order in the file, and what is added later comes first. Names, keys and values
// are compared byte for byte. Comments, and lines that are neither keys nor headers, are lost on
// write-back.

struct IniKey {
    std::string key;
    std::string value;
};

struct IniSection {
    std::string name;
    std::list<IniKey> keys;  // newest first
};

class IniFile {
public:
    // An ini read from the file of that name: the save area's copy when there is one, else the
    // game's. A file that cannot be read gives an empty ini that keeps the name, so that writing
    // to it creates the file in the save area.
    static IniFile* Create(const char* fileName);
    // An ini without a file name; it is never written.
    static IniFile* CreateEmpty();
    static void Destroy(IniFile* ini);

    // Parses the text as the ini's contents, adding to what it holds.
    void ParseText(std::string_view text);

    // The first section in list order with that name.
    IniSection* FindSection(const char* name);
    const IniSection* FindSection(const char* name) const;
    // The first key of that name in the first section of that name; later sections of the same
    // name are not searched.
    IniKey* FindKey(const char* section, const char* key);
    const IniKey* FindKey(const char* section, const char* key) const;

    // Sets the key, making the section and the key at the head of their lists when missing. The
    // section "SYSTEM_COMMAND" stores nothing: its key "INI_FILE_FLUSH" with the value "NOW"
    // writes the ini at once. False for a missing section or key.
    bool SetValue(const char* section, const char* key, const char* value);
    // Remove the first key of that name in the first section of that name, or that whole section.
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // The whole ini as text: each section's header, then its keys with their values in double
    // quotes, every line ending in CR LF. An ini that changed and has a file name is written into
    // the save area first, and is then unchanged.
    std::string Serialise();

    const std::list<IniSection>& Sections() const { return sections_; }
    bool IsDirty() const { return dirty_; }

private:
    IniFile() = default;
    ~IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void SkipBlanksAndComments();
    bool ParseSection();
    bool ParseKey(std::string* key, std::string* value);
    void Parse();

    std::string fileName_;  // empty for an ini made from a text
    std::list<IniSection> sections_;  // newest first
    std::string text_;  // the contents while they are parsed
    size_t position_ = 0;
    int line_ = 0;  // line ends and comments passed while skipping
    bool dirty_ = false;
};

struct IniFileDestroy {
    void operator()(IniFile* ini) const { IniFile::Destroy(ini); }
};
using IniFileOwner = std::unique_ptr<IniFile, IniFileDestroy>;
