/*
 * Gives file operations over a memory buffer. Open reads the mode letters, loads or creates the
 * buffer and remembers a write-back path for writing modes; the read, write and seek methods then
 * share the buffer's one position, and Close saves the buffer if a path was remembered. A file
 * therefore ends its life through Close or Discard, and Discard loses what was written.
 */
#include "data/files/LoadSaveFile.h"

#include "data/buffers/Buffer_Standard.h"
#include "data/files/LoadSave.h"
#include "platform/CLocale.h"

#include <cstring>

namespace {

struct ModeLetters {
    bool text = false;
    bool reads = false;
    bool writes = false;
    bool appends = false;
};

ModeLetters ReadMode(const char* mode) {
    ModeLetters letters;
    for (const char* c = mode ? mode : ""; *c; ++c) {
        switch (*c) {
        case 't': letters.text = true; break;
        case 'r': letters.reads = true; break;
        case 'w': letters.writes = true; break;
        case 'a': letters.reads = letters.writes = letters.appends = true; break;
        case '+': letters.writes = true; break;
        default: break;
        }
    }
    return letters;
}

// The whole file, in a grow buffer over the block that was read; null when it is not there.
IBuffer* ReadWhole(const char* path) {
    int size = 0;
    char* block = LoadSave_ReadBundleFile(path, &size);
    if (!block) block = LoadSave_ReadSaveFile(path, &size);
    if (!block) return nullptr;
    auto* contents = new Buffer_Standard(block, size, buffer_grow, 1, true);
    // Marks the loaded bytes as used, so a file opened for changes is written back with its old
    // contents even where nothing touched them.
    contents->usedSize = contents->size;
    return contents;
}

// The bytes that can belong to a number's text; the parse itself decides where it ends.
bool MayBelongToNumber(char c) {
    // Letters cover exponents, hexadecimal digits, inf and nan; the parentheses and underscore
    // serve the nan(...) form.
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' || c == '-' ||
           c == '.' || c == '(' || c == ')' || c == '_';
}

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

LoadSaveFile::~LoadSaveFile() { delete contents_; }

LoadSaveFile* LoadSaveFile::Open(const char* path, const char* mode) {
    const ModeLetters letters = ReadMode(mode);
    // A file to write needs somewhere to be written back to: a name the sandbox refused has none.
    if (letters.writes && (!path || !*path)) return nullptr;
    IBuffer* contents = letters.reads ? ReadWhole(path) : nullptr;
    // A missing file ends the call only for a mode that does not write; a writing mode goes on
    // with an empty buffer.
    if (!contents && !letters.writes) return nullptr;
    if (contents && letters.text && letters.reads && contents->size >= 3 &&
        std::memcmp(contents->data, "\xEF\xBB\xBF", 3) == 0) {
        // Only the position moves: the mark stays in the contents and is written back with them.
        contents->position = 3;
    }
    if (letters.writes) {
        if (!contents) {
            contents = new Buffer_Standard(0, buffer_grow, 1);
        } else if (letters.appends) {
            contents->position = contents->size;
        }
    }
    auto* file = new LoadSaveFile(contents);
    file->text_ = letters.text;
    if (letters.writes) file->writeBackPath_ = path;
    return file;
}

LoadSaveFile* LoadSaveFile::OpenFromText(std::string_view text) {
    auto* contents = new Buffer_Standard(0, buffer_grow, 1);
    contents->WriteBytes(text.data(), 1, int(text.size()));
    // The write left the position behind the last byte; reading has to begin at the first.
    contents->position = 0;
    return new LoadSaveFile(contents);
}

void LoadSaveFile::Close(LoadSaveFile* file) {
    if (!file) return;
    if (!file->writeBackPath_.empty()) file->contents_->Save(file->writeBackPath_.c_str(), 0, -1);
    delete file;
}

void LoadSaveFile::Discard(LoadSaveFile* file) { delete file; }

int LoadSaveFile::ReadChar() {
    if (contents_->position >= contents_->size) {
        ++contents_->position;
        return 255;
    }
    // A data byte 0xFF also reads as 255, so callers must ask IsEof before the read to tell it
    // from the end.
    return contents_->data[contents_->position++];
}

int LoadSaveFile::ReadBytes(void* destination, int elementSize, int count) {
    return contents_->ReadBytes(destination, elementSize, count);
}

int LoadSaveFile::WriteBytes(const void* source, int elementSize, int count) {
    return contents_->WriteBytes(source, elementSize, count);
}

int LoadSaveFile::WriteText(const char* text) {
    if (!text || !*text) return 0;
    std::string converted;
    char previous = 0;
    // The test looks at the source text, not at the converted one: "a\nb\r\n" grows from 5 bytes
    // to 6, gaining a carriage return only before its first line feed.
    for (const char* c = text; *c; previous = *c++) {
        if (*c == '\n' && previous != '\r') converted += '\r';
        converted += *c;
    }
    return WriteBytes(converted.data(), 1, int(converted.size()));
}

int LoadSaveFile::ReadReal(double* value) {
    const char* bytes = reinterpret_cast<const char*>(contents_->data);
    int64_t at = contents_->position;
    const int64_t size = contents_->size;
    while (at < size && IsWhiteSpace(bytes[at])) ++at;
    int64_t end = at;
    while (end < size && MayBelongToNumber(bytes[end])) ++end;
    // The copy supplies the terminator that the parse needs, which the contents may lack. A
    // position past the end gives an empty candidate instead of a pointer outside the data.
    const std::string candidate(bytes + (at < size ? at : size), size_t(end > at ? end - at : 0));
    char* parsed = nullptr;
    *value = platform::CLocale_StrToD(candidate.c_str(), &parsed);
    const int64_t taken = parsed - candidate.c_str();
    if (taken == 0) *value = 0;
    // On "  12.5abc" from position 0, two spaces are passed, the parse takes 4 bytes, the position
    // becomes 6 and the result is 4. White space is not counted in the result, yet it stays passed
    // over even when no number follows.
    contents_->position = int32_t(at + taken);
    return int(taken);
}

// The buffer takes the origin first, the reverse of this method's order.
int LoadSaveFile::Seek(int offset, int origin) { return contents_->Seek(origin, offset); }

int LoadSaveFile::Tell() const { return contents_->position; }

int LoadSaveFile::IsEof() const { return contents_->position >= contents_->size ? 1 : 0; }

int LoadSaveFile::IsEoln() const {
    // Must come first, since at the end there is no byte to look at.
    if (IsEof()) return 1;
    const uint8_t next = contents_->data[contents_->position];
    return next == '\r' || next == '\n' ? 1 : 0;
}
