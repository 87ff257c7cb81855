#include "data/files/IniFile.h"

#include "data/files/LoadSave.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>
#include <utility>

namespace {

bool IsSkip(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ';'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Finds the first of `stops` at or after `from`; the text's end when there is none.
size_t FindFirstOf(const std::string& text, size_t from, std::string_view stops) {
    size_t at = text.find_first_of(stops.data(), from, stops.size());
    return at == std::string::npos ? text.size() : at;
}

}  // namespace

IniFile* IniFile::Create(const char* fileName) {
    auto* ini = new IniFile();
    ini->fileName_ = fileName ? fileName : "";
    int size = 0;
    char* block = LoadSave_SaveFileExists(fileName) ? LoadSave_ReadSaveFile(fileName, &size)
                                                    : LoadSave_ReadBundleFile(fileName, &size);
    if (block) {
        ini->ParseText(std::string_view(block, size_t(size)));
        MemoryManager_Free(block);
    }
    return ini;
}

IniFile* IniFile::CreateEmpty() { return new IniFile(); }

void IniFile::Destroy(IniFile* ini) { delete ini; }

void IniFile::ParseText(std::string_view text) {
    text_.assign(text);
    Parse();
    text_.clear();
    text_.shrink_to_fit();
}

void IniFile::SkipBlanksAndComments() {
    while (position_ < text_.size() && IsSkip(text_[position_])) {
        const char c = text_[position_];
        if (c == '#' || c == ';') {
            position_ = FindFirstOf(text_, position_, "\r\n");
            ++line_;
        } else {
            if (c == '\n') ++line_;
            ++position_;
        }
    }
}

bool IniFile::ParseSection() {
    SkipBlanksAndComments();
    const size_t open = text_.find('[', position_);
    if (open == std::string::npos) return false;
    const size_t close = text_.find(']', open + 1);
    if (close == std::string::npos) return false;
    sections_.push_front({text_.substr(open + 1, close - open - 1), {}});
    position_ = close + 1;
    return true;
}

bool IniFile::ParseKey(std::string* key, std::string* value) {
    SkipBlanksAndComments();
    if (position_ >= text_.size() || text_[position_] == '[') return false;
    const size_t equals = text_.find('=', position_);
    if (equals == std::string::npos) {
        position_ = text_.size();
        return false;
    }
    size_t keyEnd = equals;
    while (keyEnd > position_ && IsSkip(text_[keyEnd - 1])) --keyEnd;
    key->assign(text_, position_, keyEnd - position_);

    // A value on another line than its key would be a different line's text: such a key, and one
    // whose value is a comment, defines nothing.
    position_ = equals + 1;
    const int line = line_;
    SkipBlanksAndComments();
    if (line_ != line) return false;
    value->clear();
    if (position_ >= text_.size()) return true;

    const char first = text_[position_];
    if (first == '"' || first == '\'') {
        const size_t start = position_ + 1;
        const char stops[] = {first, '\r', '\n'};
        const size_t end = FindFirstOf(text_, start, std::string_view(stops, 3));
        value->assign(text_, start, end - start);
        position_ = end < text_.size() && text_[end] == first ? FindFirstOf(text_, end, "\r\n") : end;
        return true;
    }
    size_t end = FindFirstOf(text_, position_, "\r\n#;");
    const size_t next = end;
    while (end > position_ && (text_[end - 1] == ' ' || text_[end - 1] == '\t')) --end;
    value->assign(text_, position_, end - position_);
    position_ = next;
    return true;
}

void IniFile::Parse() {
    line_ = 0;
    position_ = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Everything before the first header is ignored, keys included.
    if (!ParseSection()) return;
    std::string key, value;
    while (position_ < text_.size()) {
        if (ParseKey(&key, &value)) {
            sections_.front().keys.push_front({key, value});
        } else if (position_ < text_.size() && text_[position_] == '[' && !ParseSection()) {
            break;  // an unterminated header ends the parse, keeping what was read
        }
    }
}

IniSection* IniFile::FindSection(const char* name) {
    return const_cast<IniSection*>(std::as_const(*this).FindSection(name));
}

const IniSection* IniFile::FindSection(const char* name) const {
    if (!name) return nullptr;
    for (const IniSection& section : sections_) {
        if (section.name == name) return &section;
    }
    return nullptr;
}

IniKey* IniFile::FindKey(const char* section, const char* key) {
    return const_cast<IniKey*>(std::as_const(*this).FindKey(section, key));
}

const IniKey* IniFile::FindKey(const char* section, const char* key) const {
    const IniSection* found = FindSection(section);
    if (!found || !key) return nullptr;
    for (const IniKey& entry : found->keys) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

bool IniFile::SetValue(const char* section, const char* key, const char* value) {
    dirty_ = true;
    if (section && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key && value && std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0) Serialise();
        return true;
    }
    if (!section || !key) return false;
    IniKey* entry = FindKey(section, key);
    if (!entry) {
        IniSection* found = FindSection(section);
        if (!found) {
            sections_.push_front({section, {}});
            found = &sections_.front();
        }
        found->keys.push_front({key, ""});
        entry = &found->keys.front();
    }
    entry->value = value ? value : "";
    return true;
}

bool IniFile::DeleteKey(const char* section, const char* key) {
    IniSection* found = FindSection(section);
    if (!found || !key) return false;
    for (auto entry = found->keys.begin(); entry != found->keys.end(); ++entry) {
        if (entry->key == key) {
            found->keys.erase(entry);
            dirty_ = true;
            return true;
        }
    }
    return false;
}

bool IniFile::DeleteSection(const char* section) {
    if (!section) return false;
    for (auto found = sections_.begin(); found != sections_.end(); ++found) {
        if (found->name == section) {
            sections_.erase(found);
            dirty_ = true;
            return true;
        }
    }
    return false;
}

std::string IniFile::Serialise() {
    std::string text;
    for (const IniSection& section : sections_) {
        text += '[' + section.name + "]\r\n";
        for (const IniKey& entry : section.keys) text += entry.key + "=\"" + entry.value + "\"\r\n";
    }
    if (dirty_ && !fileName_.empty()) {
        LoadSave_WriteSaveFile(fileName_.c_str(), text.data(), int(text.size()));
        dirty_ = false;
    }
    return text;
}
