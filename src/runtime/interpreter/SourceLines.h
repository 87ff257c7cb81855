#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct VMBuffer;

// Source lines of interpreted code. A code object's debug table maps instruction offsets to source
// positions, counted in code points from the start of its source text; a source text's line table
// turns positions into line numbers.

// One entry of a debug table (8 bytes in the table, sorted by offset).
struct DebugEntry {
    int32_t offset;
    int32_t position;
};

// One record of a line table: from position on, the line has this number and the name that a
// "#line" directive set (an index into the table's names, -1 for none).
struct LineRecord {
    int32_t position;
    int32_t line;
    int32_t name;
};

// {0, 1, none}; one record per line feed, at the line feed's position, for the line after it; and
// {the text's length in code points, the last line, none}.
struct LineTable {
    std::vector<LineRecord> records;
    uint32_t length = 0;  // of the text in bytes
    std::vector<std::string> names;
};

// The last entry whose offset is not above the given one; none when the table is missing or its
// first entry lies beyond.
std::optional<DebugEntry> Debug_FindEntry(const VMBuffer* table, int32_t offset);

// The line of the entry's position; -1 without an entry or a text, or before every record. The
// name that a "#line" directive gave that line goes to *name when there is one.
int32_t Debug_GetLine(const std::optional<DebugEntry>& entry, const char* source, std::string* name);

// The text of the line holding the entry's position (a position past the end takes the last
// line), at most 255 bytes without cutting a character and without its line feed;
// "<unknown source line>" without an entry, "" for an empty text. Valid until the next call.
const char* Debug_GetSourceLineText(const std::optional<DebugEntry>& entry, const char* source);

// The text's line table, built on first use and kept by the text's address.
const LineTable* Debug_BuildLineTable(const char* text);

// Drops every line table kept: the texts they were built over are going away, and a new text at
// the same address must not take an old table.
void SourceLines_Forget();
