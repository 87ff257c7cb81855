/*
 * Writes 200 texts into blocks of 1 to 200 bytes and reads them back only after the last was
 * taken, repeating this after each reset.
 */
#include "runtime/memory/ScratchArena.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

TEST(ScratchArena, EarlierBlocksStayValidUntilTheReset) {
    for (int frame = 0; frame < 3; ++frame) {
        std::vector<char*> texts;
        for (int i = 0; i < 200; ++i) {
            // One byte more for the terminator, so i = 0 still takes a block.
            char* text = static_cast<char*>(ScratchArena_Alloc(static_cast<size_t>(i) + 1));
            std::fill_n(text, i, static_cast<char>('a' + i % 26));
            text[i] = '\0';
            texts.push_back(text);
        }
        for (int i = 0; i < 200; ++i) EXPECT_EQ(std::string(texts[i]), std::string(i, static_cast<char>('a' + i % 26)));
        ScratchArena_Reset();
    }
}

}  // namespace
