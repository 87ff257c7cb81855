/*
 * Parses ini text into sections and keys, answers lookups, applies changes and writes the whole
 * back to the save area. All texts sit in one growing string, the arena, and sections and keys
 * refer to them by offset and size, so the references survive when the arena's memory moves.
 * Replaced and deleted texts stay behind as counted garbage until a compaction. Vectors hold the
 * oldest entry first, and lookups walk them backwards, so the newest of several equal names wins.
 */
#include "data/files/IniFile.h"

#include "data/files/LoadSave.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>
#include <limits>
#include <utility>

namespace {

// Comment marks count as skippable, so the skipping loop stops on them and can pass over the whole
// comment.
bool IsSkip(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '#' || c == ';'; }

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Below this many unused bytes the arena is never compacted: small inis are not worth the walk.
constexpr size_t kCompactAfter = 4096;

// Finds the first of `stops` at or after `from`; the text's end when there is none.
size_t FindFirstOf(std::string_view text, size_t from, std::string_view stops) {
    size_t at = text.find_first_of(stops, from);
    return at == std::string_view::npos ? text.size() : at;
}

// Lets a null text be stored as an empty one.
std::string_view Name(const char* text) { return text ? std::string_view(text) : std::string_view(); }

}  // namespace

// The block is only needed during the parse, since the arena keeps its own copies. The caller owns
// the ini and gives it back through Destroy.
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

// Offsets are 32 bits wide, so the arena may not grow past what they can address; garbage is
// reclaimed before a text is refused. In an empty arena "abc" gets offset 0 and size 3 and takes 4
// bytes with its zero, so the next text starts at 4. A call can move the arena, which ends the
// life of pointers and views into it.
bool IniFile::Store(std::string_view text, TextRef* ref) {
    constexpr size_t kLimit = std::numeric_limits<uint32_t>::max();
    if (arena_.size() + text.size() + 1 > kLimit && garbage_ > 0) CompactArena();
    if (arena_.size() + text.size() + 1 > kLimit) return false;
    *ref = {uint32_t(arena_.size()), uint32_t(text.size())};
    arena_.append(text);
    arena_.push_back('\0');
    return true;
}

// Rewrites the arena with only the texts still referred to, in list order.
void IniFile::CompactArena() {
    // The old bytes are kept aside until the end because the references still point into them
    // while they are rewritten one by one.
    std::string old = std::exchange(arena_, std::string());
    arena_.reserve(old.size() - garbage_);
    garbage_ = 0;
    auto move = [&](TextRef* ref) {
        const std::string_view text(old.data() + ref->at, ref->size);
        *ref = {uint32_t(arena_.size()), ref->size};
        arena_.append(text);
        arena_.push_back('\0');
    };
    for (Section& section : sections_) {
        move(&section.name);
        for (Key& key : section.keys) {
            move(&key.key);
            move(&key.value);
        }
    }
}

// One reservation is enough for the parse: each text's closing zero takes the room of a separator
// in the source, and the extra byte serves a last value without a line end. "k=v" has 3 bytes and
// is stored in 4. The parsed text is dropped afterwards, so it need only live through this call.
void IniFile::ParseText(std::string_view text) {
    arena_.reserve(arena_.size() + text.size() + 1);
    text_ = text;
    Parse();
    text_ = {};
    for (Section& section : sections_) section.keys.shrink_to_fit();
    arena_.shrink_to_fit();
}

void IniFile::SkipBlanksAndComments() {
    while (position_ < text_.size() && IsSkip(text_[position_])) {
        const char c = text_[position_];
        // The comment itself adds to the count, besides the line end after it. ParseKey relies on
        // this to notice a comment after '=', even one that ends the text.
        if (c == '#' || c == ';') {
            position_ = FindFirstOf(text_, position_, "\r\n");
            ++line_;
        } else {
            if (c == '\n') ++line_;
            ++position_;
        }
    }
}

// Searches forward for the header, which is how text before the first one is passed over. The name
// is kept exactly as it stands between the brackets, spaces included. Without a closing bracket
// the position stays where it is.
bool IniFile::ParseSection() {
    SkipBlanksAndComments();
    const size_t open = text_.find('[', position_);
    if (open == std::string_view::npos) return false;
    const size_t close = text_.find(']', open + 1);
    if (close == std::string_view::npos) return false;
    Section section;
    if (!Store(text_.substr(open + 1, close - open - 1), &section.name)) return false;
    sections_.push_back(std::move(section));
    position_ = close + 1;
    return true;
}

// False means that no key was defined, not that the text is over; Parse looks at the position to
// tell a header, the end or a skipped key apart.
bool IniFile::ParseKey(std::string_view* key, std::string_view* value) {
    SkipBlanksAndComments();
    if (position_ >= text_.size() || text_[position_] == '[') return false;
    const size_t equals = text_.find('=', position_);
    // Without another '=' no key can follow, so moving to the end stops the loop in Parse.
    if (equals == std::string_view::npos) {
        position_ = text_.size();
        return false;
    }
    size_t keyEnd = equals;
    while (keyEnd > position_ && IsSkip(text_[keyEnd - 1])) --keyEnd;
    *key = text_.substr(position_, keyEnd - position_);

    // A value on another line than its key would be a different line's text: such a key, and one
    // whose value is a comment, defines nothing.
    position_ = equals + 1;
    const int line = line_;
    SkipBlanksAndComments();
    if (line_ != line) return false;
    *value = {};
    // "key=" as the last thing in the text has an empty value, whereas the same key before a line
    // end was rejected above.
    if (position_ >= text_.size()) return true;

    const char first = text_[position_];
    // Inside quotes '#' and ';' are ordinary bytes. The value ends at the same kind of quote or at
    // the line's end, and whatever follows the closing quote on that line is skipped: "a;b" x
    // gives a;b.
    if (first == '"' || first == '\'') {
        const size_t start = position_ + 1;
        const char stops[] = {first, '\r', '\n'};
        const size_t end = FindFirstOf(text_, start, std::string_view(stops, 3));
        *value = text_.substr(start, end - start);
        position_ = end < text_.size() && text_[end] == first ? FindFirstOf(text_, end, "\r\n") : end;
        return true;
    }
    // An unquoted value stops at a comment mark and loses its trailing blanks: a b ; note gives "a
    // b". The position stays at the mark so that the next skip passes over the comment.
    size_t end = FindFirstOf(text_, position_, "\r\n#;");
    const size_t next = end;
    while (end > position_ && (text_[end - 1] == ' ' || text_[end - 1] == '\t')) --end;
    *value = text_.substr(position_, end - position_);
    position_ = next;
    return true;
}

void IniFile::Parse() {
    line_ = 0;
    position_ = text_.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    // Everything before the first header is ignored, keys included.
    if (!ParseSection()) return;
    std::string_view key, value;
    while (position_ < text_.size()) {
        if (ParseKey(&key, &value)) {
            Key entry;
            if (!Store(key, &entry.key) || !Store(value, &entry.value)) break;
            sections_.back().keys.push_back(entry);
        } else if (position_ < text_.size() && text_[position_] == '[' && !ParseSection()) {
            break;  // an unterminated header ends the parse, keeping what was read
        }
    }
}

// Walks from the back, so of two sections with one name in a file the later one is found.
const IniFile::Section* IniFile::FindSection(std::string_view name) const {
    for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
        if (Text(section->name) == name) return &*section;
    }
    return nullptr;
}

IniFile::Section* IniFile::FindSection(std::string_view name) {
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

ptrdiff_t IniFile::FindKey(const Section& section, std::string_view key) const {
    for (ptrdiff_t i = ptrdiff_t(section.keys.size()) - 1; i >= 0; --i) {
        if (Text(section.keys[size_t(i)].key) == key) return i;
    }
    return -1;
}

bool IniFile::HasSection(const char* name) const { return name && FindSection(name); }

// The pointer leads into the arena and holds only until the ini is next changed.
const char* IniFile::FindValue(const char* section, const char* key) const {
    const Section* found = section ? FindSection(section) : nullptr;
    if (!found || !key) return nullptr;
    const ptrdiff_t at = FindKey(*found, key);
    return at < 0 ? nullptr : arena_.data() + found->keys[size_t(at)].value.at;
}

// Index 0 is the newest section: of three sections it is sections_[2], and index 2 is
// sections_[0].
const char* IniFile::SectionValue(size_t index, const char* key) const {
    if (index >= sections_.size() || !key) return nullptr;
    const Section& section = sections_[sections_.size() - 1 - index];
    const ptrdiff_t at = FindKey(section, key);
    return at < 0 ? nullptr : arena_.data() + section.keys[size_t(at)].value.at;
}

bool IniFile::SetValue(const char* section, const char* key, const char* value) {
    // Set before the command is examined, so a flush writes an ini with a file name even if
    // nothing else has changed.
    dirty_ = true;
    if (section && std::strcmp(section, "SYSTEM_COMMAND") == 0) {
        if (key && value && std::strcmp(key, "INI_FILE_FLUSH") == 0 && std::strcmp(value, "NOW") == 0) Serialise();
        return true;
    }
    if (!section || !key) return false;
    // Texts handed back by this ini live in its arena, which the stores below may move.
    const auto inArena = [this](const char* text) {
        return text && text >= arena_.data() && text < arena_.data() + arena_.size();
    };
    // The copies lie outside the arena, so the inner call does not come here again. A null value
    // becomes an empty text, as it does below.
    if (inArena(section) || inArena(key) || inArena(value)) {
        const std::string copies[] = {section, key, value ? value : ""};
        return SetValue(copies[0].c_str(), copies[1].c_str(), copies[2].c_str());
    }
    const std::string_view text = Name(value);
    Section* found = FindSection(section);
    if (!found) {
        Section added;
        if (!Store(section, &added.name)) return false;
        sections_.push_back(std::move(added));
        found = &sections_.back();
    }
    const ptrdiff_t at = FindKey(*found, key);
    if (at < 0) {
        Key added;
        if (!Store(key, &added.key) || !Store(text, &added.value)) return false;
        found->keys.push_back(added);
        return true;
    }
    TextRef& stored = found->keys[size_t(at)].value;
    if (text.size() <= stored.size) {
        // A value that fits where the old one was is written over it.
        std::memcpy(arena_.data() + stored.at, text.data(), text.size());
        arena_[stored.at + text.size()] = '\0';
        // Shrinking "hello" to "hi" leaves 3 bytes of garbage. The recorded size shrinks too, so
        // going back to "hello" needs a new place.
        garbage_ += stored.size - text.size();
        stored.size = uint32_t(text.size());
        return true;
    }
    // Compaction rewrites the references in place, `stored` among them.
    if (garbage_ > kCompactAfter && garbage_ > arena_.size() / 2) CompactArena();
    // Store overwrites the reference, so the old one is remembered first. It is counted as garbage
    // only once the new text is stored: if Store compacts, the old text still counts as live and
    // is copied along.
    const TextRef old = stored;
    if (!Store(text, &stored)) return false;
    Forget(old);
    return true;
}

// Only the newest key of that name goes, so an older one with the same name becomes visible to
// lookups. The texts are counted as garbage before the entry that refers to them is erased.
bool IniFile::DeleteKey(const char* section, const char* key) {
    Section* found = section ? FindSection(section) : nullptr;
    if (!found || !key) return false;
    const ptrdiff_t at = FindKey(*found, key);
    if (at < 0) return false;
    Forget(found->keys[size_t(at)].key);
    Forget(found->keys[size_t(at)].value);
    found->keys.erase(found->keys.begin() + at);
    dirty_ = true;
    return true;
}

bool IniFile::DeleteSection(const char* section) {
    if (!section) return false;
    for (auto found = sections_.rbegin(); found != sections_.rend(); ++found) {
        if (Text(found->name) != section) continue;
        Forget(found->name);
        for (const Key& key : found->keys) {
            Forget(key.key);
            Forget(key.value);
        }
        // A reverse iterator's base lies one element further on, so stepping once before taking it
        // gives the section that was found.
        sections_.erase(std::next(found).base());
        dirty_ = true;
        return true;
    }
    return false;
}

// Walks backwards to write the list order, newest first. The text is built and returned even when
// nothing needs to be written.
std::string IniFile::Serialise() {
    std::string text;
    for (auto section = sections_.rbegin(); section != sections_.rend(); ++section) {
        text.append(1, '[').append(Text(section->name)).append("]\r\n");
        for (auto key = section->keys.rbegin(); key != section->keys.rend(); ++key) {
            text.append(Text(key->key)).append("=\"").append(Text(key->value)).append("\"\r\n");
        }
    }
    if (dirty_ && !fileName_.empty()) {
        LoadSave_WriteSaveFile(fileName_.c_str(), text.data(), int(text.size()));
        dirty_ = false;
    }
    return text;
}
