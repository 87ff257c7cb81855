#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Ini files: the game's settings and controls files and the runner's "options.ini". A text of
// "[section]" headers and "key=value" lines is parsed into sections of keys, which answer
// lookups, take changes, and are written back whole.
//
// Sections, and the keys of each section, are held newest first: a parsed file keeps them in the
// reverse of their order in the file, and what is added later comes first. Names, keys and values
// are compared byte for byte. Comments, and lines that are neither keys nor headers, are lost on
// write-back.
//
// An ini can be as large as the file it came from, so every name, key and value lives in one
// arena of texts and a key costs two small references into it, not two strings and a list node.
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

    // Whether a section of that name exists.
    bool HasSection(const char* name) const;
    // The value of the first key of that name in the first section of that name, or null; later
    // sections of the same name are not searched.
    const char* FindValue(const char* section, const char* key) const;

    // The sections in list order (newest first): their count, and the value of a key in one.
    size_t SectionCount() const { return sections_.size(); }
    const char* SectionValue(size_t index, const char* key) const;

    // Sets the key, making the section and the key at the head of their lists when missing. The
    // section "SYSTEM_COMMAND" stores nothing: its key "INI_FILE_FLUSH" with the value "NOW"
    // writes the ini at once. False for a missing section or key, or an ini grown past 4 GB.
    bool SetValue(const char* section, const char* key, const char* value);
    // Remove the first key of that name in the first section of that name, or that whole section.
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // The whole ini as text: each section's header, then its keys with their values in double
    // quotes, every line ending in CR LF. An ini that changed and has a file name is written into
    // the save area first, and is then unchanged.
    std::string Serialise();

    bool IsDirty() const { return dirty_; }

private:
    // A text in the arena: its bytes are followed by a 0, so that it reads as a C string too.
    struct TextRef {
        uint32_t at = 0;
        uint32_t size = 0;
    };
    struct Key {
        TextRef key;
        TextRef value;
    };
    struct Section {
        TextRef name;
        std::vector<Key> keys;  // oldest first: the list order is the reverse
    };

    IniFile() = default;
    ~IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    std::string_view Text(TextRef ref) const { return {arena_.data() + ref.at, ref.size}; }
    bool Store(std::string_view text, TextRef* ref);
    void Forget(TextRef ref) { garbage_ += size_t(ref.size) + 1; }
    void CompactArena();

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    // The first key of that name in the section's list order, as an index into its keys.
    ptrdiff_t FindKey(const Section& section, std::string_view key) const;

    void SkipBlanksAndComments();
    bool ParseSection();
    bool ParseKey(std::string_view* key, std::string_view* value);
    void Parse();

    std::string fileName_;  // empty for an ini made from a text
    std::vector<Section> sections_;  // oldest first: the list order is the reverse
    std::string arena_;  // every name, key and value, each followed by a 0
    size_t garbage_ = 0;  // bytes of the arena that nothing refers to any more
    std::string_view text_;  // the contents while they are parsed
    size_t position_ = 0;
    int line_ = 0;  // line ends and comments passed while skipping
    bool dirty_ = false;
};

struct IniFileDestroy {
    void operator()(IniFile* ini) const { IniFile::Destroy(ini); }
};
using IniFileOwner = std::unique_ptr<IniFile, IniFileDestroy>;
