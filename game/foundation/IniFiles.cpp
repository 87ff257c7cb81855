#include "foundation/IniFiles.h"

#include <string>

namespace game {

namespace {

constexpr int kBufferText = 13;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The length of the UTF-8 character at the start of the text, or 0 when it is no character:
// a stray continuation byte, an overlong form, a surrogate, a code point past U+10FFFF or a cut
// sequence.
size_t CharacterLength(std::string_view text) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(0);
    if (first < 0x80) return 1;
    size_t length = 0;
    if (first >= 0xC2 && first <= 0xDF) {
        length = 2;
    } else if (first >= 0xE0 && first <= 0xEF) {
        length = 3;
    } else if (first >= 0xF0 && first <= 0xF4) {
        length = 4;
    }
    if (length == 0 || text.size() < length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    const unsigned char second = byte(1);
    if ((first == 0xE0 && second < 0xA0) || (first == 0xED && second > 0x9F) || (first == 0xF0 && second < 0x90) ||
        (first == 0xF4 && second > 0x8F)) {
        return 0;
    }
    return length;
}

// Printable UTF-8 text: no control bytes but tab, carriage return and line feed.
bool IsText(std::string_view text) {
    while (!text.empty()) {
        const unsigned char c = static_cast<unsigned char>(text.front());
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F) return false;
        const size_t length = CharacterLength(text);
        if (length == 0) return false;
        text.remove_prefix(length);
    }
    return true;
}

bool IsSoundLine(std::string_view line) {
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#' || line.front() == ';') return true;
    if (line.front() == '[') return line.find(']') != std::string_view::npos;
    return line.find('=') != std::string_view::npos;
}

// The file's bytes as a text; false when it cannot be read or holds a zero byte, which ends a
// text early.
bool ReadText(const Code& code, const char* file, std::string* text) {
    const Value buffer = code.Call<"buffer_load">(file);
    if (!code.Call<"buffer_exists">(buffer).Truth()) return false;
    const double size = code.Call<"buffer_get_size">(buffer).Real();
    *text = size > 0 ? code.Call<"buffer_read">(buffer, kBufferText).Text() : std::string();
    code.Call<"buffer_delete">(buffer);
    return double(text->size()) == size;
}

}  // namespace

bool IsSoundIniText(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    if (!IsText(text)) return false;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        if (!IsSoundLine(text.substr(0, end))) return false;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    return true;
}

void ReadIniFile(const Code& code, const char* file, const std::function<void()>& read,
                 const std::function<void()>& write) {
    std::string text;
    const bool damaged = code.Call<"file_exists">(file).Truth() && !(ReadText(code, file, &text) && IsSoundIniText(text));
    if (damaged) {
        const std::string bad = std::string(file) + ".bad";
        code.Call<"file_copy">(file, bad);
        Log("\"%s\" is damaged; kept as \"%s\" and written anew from what could be read", file, bad.c_str());
    }
    code.Call<"ini_open">(file);
    read();
    code.Call<"ini_close">();
    if (!damaged) return;
    code.Call<"file_delete">(file);
    write();
}

}  // namespace game
