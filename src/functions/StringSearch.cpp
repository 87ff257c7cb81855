/*
 * Searches and cuts zero-terminated UTF-8 text by character position. Positions are turned into
 * pointers by stepping from the start of the text, so the cost grows with the position, and
 * matches are then compared as bytes. Copying, trimming and splitting return views into the
 * caller's text, which must outlive them; deleting, inserting and replacing return strings of
 * their own. No state is kept between calls.
 */
#include "functions/StringSearch.h"

#include "runtime/values/UTF8.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

const char* Next(const char* p) { return UTF8_SkipChars(p, 1); }

// Steps over count characters; false when the terminator came first.
bool Skip(const char*& p, int64_t count) {
    // Landing exactly on the terminator still counts as success: in "abc" a count of 3 gives true
    // and 4 gives false. In both cases p ends on the terminator, which lets callers ignore the
    // answer when stopping there is good enough.
    for (; count > 0; --count) {
        if (*p == 0) return false;
        p = Next(p);
    }
    return true;
}

// Characters to step over to reach position index; positions below 1 count as 1.
int64_t SkipFor(int32_t index) { return std::max<int64_t>(int64_t(index) - 1, 0); }

// Whether sub lies at p, with end the end of the text.
bool MatchesAt(const char* p, const char* end, std::string_view sub) {
    // The size test comes first so that memcmp never reads beyond the end of the text.
    return size_t(end - p) >= sub.size() && std::memcmp(p, sub.data(), sub.size()) == 0;
}

}  // namespace

int32_t String_Pos(const char* sub, const char* text, int32_t start) {
    const size_t subLength = std::strlen(sub);
    const size_t textLength = std::strlen(text);
    if (start < 0 || subLength > textLength) return 0;
    // The cap puts p on the terminator at the furthest. For "abc" and start 10, first is 4, where
    // nothing but the empty sub can match.
    const int64_t first = std::min<int64_t>(std::max(start, 1), int64_t(UTF8_Length(text)) + 1);
    const char* end = text + textLength;
    const char* p = text;
    Skip(p, first - 1);
    // The loop ends as soon as the rest is shorter than sub, so a non-empty sub never steps from
    // the terminator.
    for (int64_t position = first; size_t(end - p) >= subLength; ++position) {
        if (std::memcmp(p, sub, subLength) == 0) return static_cast<int32_t>(position);
        p = Next(p);
    }
    return 0;
}

int32_t String_LastPos(const char* sub, const char* text, int32_t start) {
    const size_t subLength = std::strlen(sub);
    const size_t textLength = std::strlen(text);
    if (start < 1 || subLength > textLength) return 0;
    const int64_t first = std::min<int64_t>(start, int64_t(UTF8_Length(text)) + 1);
    const char* end = text + textLength;
    const char* p = text;
    Skip(p, first - 1);
    for (int64_t position = first; position > 0; --position) {
        if (MatchesAt(p, end, {sub, subLength})) return static_cast<int32_t>(position);
        if (p == text) break;
        // One byte back may land inside a character, so the inner loop goes on to its first byte
        // and keeps p in step with position. Looking for "a" in "banana" from 5 tries the 'n'
        // there, then finds 4.
        --p;
        while (p > text && UTF8_IsContinuation(static_cast<unsigned char>(*p))) --p;
    }
    return 0;
}

int32_t String_Count(const char* sub, const char* text) {
    const std::string_view wanted(sub);
    const char* end = text + std::strlen(text);
    int32_t count = 0;
    // Stepping by one character instead of by the match lets overlaps count: "aa" is found three
    // times in "aaaa".
    for (const char* p = text; *p; p = Next(p)) count += MatchesAt(p, end, wanted);
    return count;
}

std::string_view String_Copy(const char* text, int32_t index, int32_t count) {
    const char* first = text;
    if (!Skip(first, SkipFor(index)) || count <= 0) return {};
    const char* last = first;
    // A count beyond the end stops at the terminator, so the answer needs no test. From "hello",
    // index 2 and count 3 take "ell".
    Skip(last, count);
    return {first, size_t(last - first)};
}

std::string_view String_CharAt(const char* text, int32_t index) { return String_Copy(text, index, 1); }

int32_t String_OrdAt(const char* text, int32_t index) {
    const char* p = text;
    return Skip(p, SkipFor(index)) ? UTF8_PeekChar(p) : -1;
}

std::string String_Delete(const char* text, int32_t index, int32_t count) {
    const char* first = text;
    // Skip comes last because it moves `first`; the earlier tests return the text before any
    // stepping.
    if (index < 1 || count < 1 || !Skip(first, SkipFor(index))) return text;
    const char* last = first;
    Skip(last, count);
    return std::string(text, first).append(last);
}

std::string String_Insert(const char* sub, const char* text, int32_t index) {
    const char* at = text;
    // Past the end, `at` stays on the terminator, and the insertion becomes an append.
    Skip(at, SkipFor(index));
    return std::string(text, at).append(sub).append(at);
}

std::string String_Replace(const char* text, const char* sub, const char* replacement, bool all) {
    const std::string_view wanted(sub);
    // An empty sub would match without moving p, and replacing all would never end.
    if (wanted.empty()) return text;
    const char* end = text + std::strlen(text);
    std::string replaced;
    const char* copied = text;
    for (const char* p = text; *p;) {
        if (!MatchesAt(p, end, wanted)) {
            p = Next(p);
            continue;
        }
        // Scanning resumes behind the match in the original text, so the replacement is never
        // searched. Replacing every "aa" in "aaa" with "b" gives "ba".
        replaced.append(copied, p).append(replacement);
        p += wanted.size();
        copied = p;
        if (!all) break;
    }
    return replaced.append(copied, end);
}

bool String_StartsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }
bool String_EndsWith(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

std::string_view String_TrimWhitespace(const char* text, StringTrimEnds ends) {
    const char* first = text;
    if (ends & STRING_TRIM_START)
        while (*first && UTF8_IsWhitespace(first)) first = Next(first);
    const char* last = first + std::strlen(first);
    if (ends & STRING_TRIM_END) {
        // The end is found in a forward pass, since whitespace characters can take several bytes.
        // `last` follows the end of the latest other character: " a b " trimmed at both ends keeps
        // "a b", and text of whitespace alone leaves nothing.
        last = first;
        for (const char* p = first; *p;) {
            const char* after = Next(p);
            if (!UTF8_IsWhitespace(p)) last = after;
            p = after;
        }
    }
    return {first, size_t(last - first)};
}

std::string_view String_TrimStrings(const char* text, std::span<const std::string> strings, StringTrimEnds ends) {
    std::string_view kept(text);
    // Removes the first string that matches at one end. An empty string would match for ever
    // without taking anything away.
    const auto trimOnce = [&](bool atStart) {
        // Order decides: with "a" before "ab", the start of "aab" loses "a" twice and "b" stays.
        for (const std::string& s : strings) {
            if (s.empty() || !(atStart ? kept.starts_with(s) : kept.ends_with(s))) continue;
            if (atStart)
                kept.remove_prefix(s.size());
            else
                kept.remove_suffix(s.size());
            return true;
        }
        return false;
    };
    if (ends & STRING_TRIM_START)
        while (trimOnce(true)) {}
    if (ends & STRING_TRIM_END)
        while (trimOnce(false)) {}
    return kept;
}

std::vector<std::string_view> String_Split(const char* text, std::span<const std::string> delimiters,
                                           bool removeEmpty, double maximum) {
    std::vector<std::string_view> pieces;
    const auto add = [&](const char* first, const char* last) {
        if (first != last || !removeEmpty) pieces.emplace_back(first, size_t(last - first));
    };
    const char* end = text + std::strlen(text);
    const char* pieceStart = text;
    const char* p = text;
    // A NaN maximum is never reached.
    for (int64_t splits = 0; !(double(splits) >= maximum) && p < end;) {
        const std::string* found = nullptr;
        bool fits = false;
        for (const std::string& delimiter : delimiters) {
            if (delimiter.empty() || delimiter.size() > size_t(end - p)) continue;
            // The rest of the text only shrinks, so once no non-empty delimiter fits, none can
            // match later and the search stops.
            fits = true;
            if (std::memcmp(p, delimiter.data(), delimiter.size()) == 0) {
                found = &delimiter;
                break;
            }
        }
        if (!fits) break;
        if (!found) {
            p = Next(p);
            continue;
        }
        add(pieceStart, p);
        p += found->size();
        pieceStart = p;
        // A split counts even when its empty piece is left out: ",a,b" with "," as delimiter,
        // maximum 1 and removeEmpty gives just "a,b".
        ++splits;
    }
    // What follows the last split is a piece too: "a,b," ends with an empty one unless removeEmpty
    // is set.
    add(pieceStart, end);
    return pieces;
}
