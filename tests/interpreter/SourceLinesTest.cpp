/*
 * Checks the two steps that lead from a bytecode offset to source: finding the debug entry for the
 * offset, then turning the entry's position into a line number, a name and the line's text. Table
 * wraps hand-written entries in the buffer that Debug_FindEntry searches, while most other tests
 * skip the search and pass entries from At straight to Debug_GetLine and Debug_GetSourceLineText.
 * What is worked out for a text is kept by its address, so a text changed in place needs
 * DebugSymbols_Clear before the next question.
 */
#include "runtime/interpreter/DebugSymbols.h"
#include "runtime/interpreter/SourceLines.h"
#include "runtime/interpreter/VMBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A debug table over (offset, position) pairs.
class Table {
public:
    // The buffer borrows the vector's storage, and its size is in bytes: three entries give 3 *
    // sizeof(DebugEntry), not 3.
    explicit Table(std::vector<DebugEntry> entries) : entries_(std::move(entries)) {
        buffer_.bytes = reinterpret_cast<const uint8_t*>(entries_.data());
        buffer_.size = int32_t(entries_.size() * sizeof(DebugEntry));
    }
    // The vector owns the bytes, so the borrowed pointer is taken out before buffer_ is destroyed.
    ~Table() { buffer_.bytes = nullptr; }
    // A copied buffer_ would still point into the first table's vector.
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    const VMBuffer* get() const { return &buffer_; }

private:
    std::vector<DebugEntry> entries_;
    VMBuffer buffer_;
};

std::optional<DebugEntry> At(int32_t position) { return DebugEntry{0, position}; }

TEST(DebugTable, FindsTheLastEntryNotAboveTheOffset) {
    const Table table({{8, 0}, {16, 5}, {40, 9}});
    // An entry covers the offsets up to the next one: 39 still belongs to the entry at 16, and 40
    // starts the next.
    const struct {
        int32_t offset;
        int32_t position;  // -1: no entry
    } cases[] = {{4, -1}, {8, 0}, {12, 0}, {16, 5}, {39, 5}, {40, 9}, {400, 9}};
    for (const auto& c : cases) {
        const std::optional<DebugEntry> entry = Debug_FindEntry(table.get(), c.offset);
        EXPECT_EQ(entry ? entry->position : -1, c.position) << "offset " << c.offset;
    }
    EXPECT_FALSE(Debug_FindEntry(nullptr, 8));
    const Table empty({});
    EXPECT_FALSE(Debug_FindEntry(empty.get(), 8));
}

TEST(DebugTable, AnOffsetBeforeTheFirstEntryHasNoLineAndNoText) {
    const Table table({{8, 0}});
    const std::optional<DebugEntry> entry = Debug_FindEntry(table.get(), 0);
    EXPECT_EQ(Debug_GetLine(entry, "a = 1;\n", nullptr), -1);
    EXPECT_STREQ(Debug_GetSourceLineText(entry, "a = 1;\n"), "<unknown source line>");
}

TEST(SourceLines, PositionsGiveTheirLinesNamesAndTexts) {
    // Positions count code points: "é" is one, two bytes.
    static const char kText[] = "a = 1;\n\xc3\xa9 = 2;\n#line other 10\nd = 4;\ne = 5;";
    const struct {
        int32_t position;
        int32_t line;
        const char* name;  // "" for none
        const char* text;
    } cases[] = {
        {0, 1, "", "a = 1;"},
        {5, 1, "", "a = 1;"},
        {7, 2, "", "\xc3\xa9 = 2;"},
        {14, 3, "", "#line other 10"},
        {29, 10, "other", "d = 4;"},
        {36, 11, "other", "e = 5;"},
        // Past the end: the last line.
        {500, 11, "", "e = 5;"},
    };
    for (const auto& c : cases) {
        std::string name;
        EXPECT_EQ(Debug_GetLine(At(c.position), kText, &name), c.line) << "position " << c.position;
        EXPECT_EQ(name, c.name) << "position " << c.position;
        EXPECT_STREQ(Debug_GetSourceLineText(At(c.position), kText), c.text) << "position " << c.position;
    }
    EXPECT_EQ(Debug_GetLine(At(-1), kText, nullptr), -1);
}

TEST(SourceLines, LongLinesAreCutWithoutSplittingACharacter) {
    const std::string ascii(300, 'x');
    EXPECT_EQ(std::string(Debug_GetSourceLineText(At(10), ascii.c_str())), std::string(255, 'x'));
    // 254 bytes, then a two-byte character that would end past the cut.
    const std::string wide = std::string(254, 'x') + "\xc3\xa9" + "tail";
    // The 254 bytes and the two-byte character make 256, one more than the 255 kept, so the whole
    // character is dropped.
    EXPECT_EQ(std::string(Debug_GetSourceLineText(At(0), wide.c_str())), std::string(254, 'x'));
    EXPECT_STREQ(Debug_GetSourceLineText(At(0), ""), "");
    EXPECT_EQ(Debug_GetLine(At(0), "", nullptr), 1);
    // A character cut by the text's end is not read past its terminator.
    EXPECT_STREQ(Debug_GetSourceLineText(At(3), "ab\xf0"), "ab\xf0");
}

TEST(SourceLines, ForgettingTheDebugSymbolsDropsTablesKeptByAddress) {
    char text[32];
    std::strcpy(text, "a\nb\nc\nd");
    EXPECT_EQ(Debug_GetLine(At(6), text, nullptr), 4);
    // A shorter text at the same address, as a new debug image may bring.
    std::strcpy(text, "a");
    DebugSymbols_Clear();
    EXPECT_EQ(Debug_GetLine(At(6), text, nullptr), 1);
    EXPECT_STREQ(Debug_GetSourceLineText(At(6), text), "a");
}

}  // namespace
