/*
 * Turns a bytecode offset into a place in the source: a line number, a name set by a "#line"
 * directive, or the text of the line. Debug_FindEntry looks the offset up in the debug table, and
 * the entry it returns is passed to Debug_GetLine or Debug_GetSourceLineText. Both use a line
 * table that is built once per source text and cached by the text's address. Positions count UTF-8
 * characters, not bytes, so texts are walked character by character.
 */
#include "runtime/interpreter/SourceLines.h"

#include "runtime/containers/HashMap.h"
#include "runtime/interpreter/Bytecode.h"
#include "runtime/interpreter/VMBuffer.h"
#include "runtime/values/UTF8.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

constexpr char kUnknownLine[] = "<unknown source line>";
constexpr char kDirective[] = "#line ";
// Includes the terminator, so at most 255 bytes of a line are returned.
constexpr size_t kLineBufferSize = 256;

// Texts are at least a few bytes apart; their address is their identity.
struct TextAddressTraits {
    // Texts within the same 256-byte block hash alike; Equals still tells them apart by the full
    // address.
    static uint32_t Hash(const char* key) { return uint32_t((reinterpret_cast<uintptr_t>(key) >> 8) + 1); }
    static bool Equals(const char* a, const char* b) { return a == b; }
};
using LineTableCache = HashMap<const char*, LineTable*, TextAddressTraits>;

constexpr int32_t kCacheBuckets = 128;

LineTableCache& Cache() {
    // Allocated once and not destroyed at exit, so it stays usable while other statics are being
    // torn down.
    static LineTableCache* cache = new LineTableCache(kCacheBuckets);
    return *cache;
}

// The start of the character after the one at p, never past end.
const char* NextChar(const char* p, const char* end) {
    const ptrdiff_t length = UTF8_CharLength(static_cast<unsigned char>(*p));
    return p + std::min(length, end - p);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// "#line name number" over [line, end): the name and the number of the line after it.
bool ParseDirective(const char* line, const char* end, std::string* name, int32_t* number) {
    const size_t prefix = sizeof kDirective - 1;
    if (size_t(end - line) < prefix || std::memcmp(line, kDirective, prefix) != 0) return false;
    const char* p = line + prefix;
    while (p < end && IsBlank(*p)) ++p;
    const char* nameStart = p;
    while (p < end && !IsBlank(*p)) ++p;
    // A name with nothing after it is no directive, as the number is required.
    if (p == nameStart || p == end) return false;
    const char* nameEnd = p;
    while (p < end && IsBlank(*p)) ++p;
    const std::from_chars_result parsed = std::from_chars(p, end, *number);
    if (parsed.ec != std::errc() || parsed.ptr == p) return false;
    // Only blanks may follow the number: "#line foo 12x" is refused, while a carriage return
    // before the newline is accepted.
    for (p = parsed.ptr; p < end; ++p) {
        if (!IsBlank(*p)) return false;
    }
    name->assign(nameStart, nameEnd);
    return true;
}

LineTable* Build(const char* text) {
    auto* table = new LineTable();
    const char* end = text + std::strlen(text);
    table->length = uint32_t(end - text);
    table->records.push_back({0, 1, -1});
    int32_t line = 1, name = -1, position = 0;
    const char* lineStart = text;
    for (const char* p = text; p < end; p = NextChar(p, end), ++position) {
        if (*p != '\n') continue;
        std::string directiveName;
        int32_t directiveLine = 0;
        if (ParseDirective(lineStart, p, &directiveName, &directiveLine)) {
            name = int32_t(table->names.size());
            table->names.push_back(std::move(directiveName));
            // The directive numbers the line after it, so its number is taken without adding one.
            line = directiveLine;
        } else {
            ++line;
        }
        table->records.push_back({position, line, name});
        lineStart = p + 1;
    }
    // This closing record's position is the text's length in characters, which
    // Debug_GetSourceLineText reads from it.
    table->records.push_back({position, line, -1});
    return table;
}

// The last record whose position is not above the given one, or null.
const LineRecord* RecordAt(const LineTable& table, int32_t position) {
    // With records at 0, 1 and 3, position 2 gives the one at 1. Where several share a position
    // the last one wins, and a negative position gives null.
    const auto after = std::upper_bound(table.records.begin(), table.records.end(), position,
                                        [](int32_t p, const LineRecord& record) { return p < record.position; });
    return after == table.records.begin() ? nullptr : &*(after - 1);
}

}  // namespace

std::optional<DebugEntry> Debug_FindEntry(const VMBuffer* table, int32_t offset) {
    // At least one whole entry is required, because entry 0 is read below even when the loop does
    // not run.
    if (!table || !table->bytes || table->size < int32_t(sizeof(DebugEntry))) return std::nullopt;
    auto entryAt = [table](int32_t i) { return Bytecode_Load<DebugEntry>(table->bytes + size_t(i) * sizeof(DebugEntry)); };
    int32_t low = 0, high = table->size / int32_t(sizeof(DebugEntry));
    // The entries are sorted by offset: halve towards the last one not above the offset.
    while (high - low > 1) {
        // For offsets 0, 8 and 20 and a wanted 10, middle 1 raises low to 1, middle 2 lowers high
        // to 2, and entry 1 is the answer.
        const int32_t middle = low + (high - low) / 2;
        if (entryAt(middle).offset <= offset)
            low = middle;
        else
            high = middle;
    }
    const DebugEntry entry = entryAt(low);
    // The loop never tests entry 0, so an offset before the first entry is only caught here.
    if (entry.offset > offset) return std::nullopt;
    return entry;
}

int32_t Debug_GetLine(const std::optional<DebugEntry>& entry, const char* source, std::string* name) {
    if (!entry || !source) return -1;
    const LineTable* table = Debug_BuildLineTable(source);
    const LineRecord* record = RecordAt(*table, entry->position);
    if (!record) return -1;
    // Without a directive in force the caller's name is left as it was.
    if (name && record->name >= 0) *name = table->names[size_t(record->name)];
    return record->line;
}

const char* Debug_GetSourceLineText(const std::optional<DebugEntry>& entry, const char* source) {
    // Shared by all calls: the returned text lasts only until the next one, so a caller that keeps
    // it must copy it.
    static char buffer[kLineBufferSize];
    if (!entry) return kUnknownLine;
    buffer[0] = '\0';
    if (!source) return buffer;
    const LineTable* table = Debug_BuildLineTable(source);
    const int32_t characters = table->records.back().position;
    if (characters == 0) return buffer;
    // A position outside the text is moved to its nearest character, so one past the end shows the
    // last line.
    const int32_t wanted = std::clamp(entry->position, 0, characters - 1);
    const char* end = source + table->length;
    const char* lineStart = source;
    const char* p = source;
    // The walk stops before the wanted character, so a wanted newline still belongs to the line it
    // ends.
    for (int32_t i = 0; i < wanted; ++i) {
        if (*p == '\n') lineStart = p + 1;
        p = NextChar(p, end);
    }
    size_t used = 0;
    for (p = lineStart; p < end && *p != '\n';) {
        const char* next = NextChar(p, end);
        // Copies whole characters only, so a long line is never cut inside one, and a byte is left
        // for the terminator.
        if (used + size_t(next - p) >= kLineBufferSize) break;
        std::memcpy(buffer + used, p, size_t(next - p));
        used += size_t(next - p);
        p = next;
    }
    buffer[used] = '\0';
    return buffer;
}

// The cache owns the table and never compares contents: once a text is changed or its address
// reused, the old table would still be found until SourceLines_Forget runs.
const LineTable* Debug_BuildLineTable(const char* text) {
    LineTableCache& cache = Cache();
    if (const LineTableCache::Element* found = cache.Find(text)) return found->value;
    LineTable* table = Build(text);
    cache.Insert(text, table);
    return table;
}

void SourceLines_Forget() {
    LineTableCache& cache = Cache();
    // The tables are deleted first, while the elements still point to them. Pointers handed out by
    // Debug_BuildLineTable are invalid from here on.
    cache.ForEach([](LineTableCache::Element& element) { delete element.value; });
    cache.AllocElements(kCacheBuckets);
    cache.count = 0;
}
