/*
 * Builds LANG chunks in memory, loads them with Language_Load and checks what g_Language then
 * holds. LoadLanguages turns a list of words into a file and leaves its bytes with the caller, who
 * has to keep them while the tables are in use. One well-formed chunk is read first, then four
 * edge cases, each of which must leave no language and a current index of -1.
 */
#include "graphics/text/Language.h"
#include "runtime/containers/GameDataView.h"

#include "datafile/DataFileWriter.h"
#include "support/ChunkWalk.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Reads the one chunk of a file written with the given words (kText: a reference to "hi").
constexpr uint32_t kText = 0xfffffffe;
bool LoadLanguages(std::vector<uint8_t>& bytes, const std::vector<uint32_t>& words) {
    datafile::DataFileWriter writer;
    datafile::Chunk& c = writer.Add("LANG");
    for (uint32_t word : words) {
        if (word == kText) c.String("hi"); else c.U32(word);
    }
    bytes = writer.Build();
    return ReadChunk(bytes, ChunkTag("LANG"), Language_Load);
}

TEST(LanguageTest, TablesKeepTheirTextsInPlace) {
    std::vector<uint8_t> bytes;
    // Two languages of two entries: names, then per language its name, a second string and texts.
    ASSERT_TRUE(LoadLanguages(bytes, {0, 2, 2, kText, 0, kText, 0, kText, kText, 0, 0, 0, kText}));
    EXPECT_EQ(g_Language.languageCount, 2);
    EXPECT_EQ(g_Language.entryCount, 2);
    EXPECT_EQ(g_Language.current, 0);
    EXPECT_STREQ(g_Language.entryNames[0], "hi");
    EXPECT_EQ(g_Language.entryNames[1], nullptr);
    EXPECT_STREQ(g_Language.languages[0].texts[1], "hi");
    EXPECT_EQ(g_Language.languages[1].name, nullptr);
    EXPECT_STREQ(g_Language.languages[1].texts[1], "hi");

    // The tables past the chunk ask for 0x10000 times 0x10000 cells, a product that wraps to 0 in
    // 32 bits, so a bounds check done in 32 bits would let them through. The first case follows a
    // load of two languages, so its count of 0 also shows that the old tables are gone.
    const struct {
        const char* what;
        std::vector<uint32_t> words;
        bool loads;
    } cases[] = {
        {"no languages", {0, 0, 5}, true},
        {"negative entries", {0, 2, 0xffffffff}, true},
        {"tables past the chunk", {0, 0x10000, 0x10000}, false},
        {"a text past the end", {0, 1, 1, 0, 0, 0, 0x7ffffff0}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadLanguages(bytes, c.words), c.loads) << c.what;
        EXPECT_EQ(g_Language.languageCount, 0) << c.what;
        EXPECT_EQ(g_Language.current, -1) << c.what;
    }
    Language_Free();
}

}  // namespace
