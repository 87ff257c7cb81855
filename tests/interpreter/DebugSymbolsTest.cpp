/*
 * Damages the debug-symbol file of a one-script game in one way per case and checks that the game
 * still boots and keeps only the parts that can be read. A callback finds the chunks in the intact
 * bytes and then changes them before the game is started. The script is run to raise an error,
 * whose report must fall back from source line and text to the bare name of the code, depending on
 * what was kept.
 */
#include "support/BytecodeGame.h"
#include "support/ChunkWalk.h"
#include "support/GameHarness.h"

#include "runtime/code/Code.h"
#include "runtime/code/Script.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/interpreter/Interpreter.h"
#include "runtime/interpreter/VMBuffer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using harness::GameHarness;
using harness::Value;

// Script 0 reads a member of undefined on its second line.
BytecodeGame TracedGame() {
    BytecodeGame game;
    game.scripts = {{"traced", R"(
        .pos 0
        push.i 1
        pop.v.i global.fine
        .pos 10
        push.v arg.argument5
        push.v stacktop.hp
        popz.v
    )"}};
    game.sources = {{"gml_Script_traced", "fine = 1;\nargument5.hp;\n"}};
    return game;
}

// Payload offsets of the debug-symbol file's two chunks, and of the first debug and text records.
struct Layout {
    uint32_t dbgi = 0, scpt = 0, record = 0, text = 0;
};

// The record and text offsets are read from the chunks and count from the start of the file, as
// the damage functions use them directly as indexes. The file must still be intact here.
Layout LayoutOf(std::vector<uint8_t>& file) {
    Layout layout;
    EXPECT_TRUE(ReadChunk(file, ChunkTag("DBGI"), [&](GameDataChunk& chunk) {
        layout.dbgi = chunk.offset;
        layout.record = chunk.U32(12);
        return true;
    }));
    EXPECT_TRUE(ReadChunk(file, ChunkTag("SCPT"), [&](GameDataChunk& chunk) {
        layout.scpt = chunk.offset;
        layout.text = chunk.U32(4);
        return true;
    }));
    return layout;
}

TEST(DebugSymbolFile, AMalformedFileIsRefusedOrReadSafely) {
    using Damage = std::function<void(std::vector<uint8_t>&, const Layout&)>;
    // Several numbers would wrap in 32 bits: 0x40000000 words of 4 bytes are 2^32 bytes, which
    // becomes 0. A record's count takes 4 bytes itself, so with 43 bytes left, 43 / 4 = 10 words
    // end at byte 44, one too far. The source text has 24 characters after its 4-byte length,
    // which puts the terminator at text + 4 + 24.
    const struct {
        const char* name;
        Damage damage;
        bool table;   // the code keeps its debug table
        bool source;  // and its source text
    } cases[] = {
        {"whole", [](std::vector<uint8_t>&, const Layout&) {}, true, true},
        {"FORM size wrong", [](std::vector<uint8_t>& f, const Layout&) { SetU32(f, 4, 12); }, false, false},
        {"cut short", [](std::vector<uint8_t>& f, const Layout&) { f.resize(30); }, false, false},
        {"code map past its chunk", [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.dbgi, 1000); }, false, false},
        {"text table past its chunk", [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.scpt, 1000); }, false, false},
        {"record index past the records", [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.dbgi + 4, 7); }, false, true},
        {"record offset past the file", [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.dbgi + 12, 0xFFFFFF00u); }, false, true},
        {"record words past the file", [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.record, 0x40000000u); }, false, true},
        {"record ending one byte past the file",
         [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.record, uint32_t(f.size() - l.record) / 4); }, false, true},
        {"text offset past the file", [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.scpt + 4, 0xFFFFFFF0u); }, true, false},
        {"text length past the file", [](std::vector<uint8_t>& f, const Layout& l) { SetU32(f, l.text, 0x7FFFFFF0u); }, true, false},
        {"text without its terminator", [](std::vector<uint8_t>& f, const Layout& l) { f[l.text + 4 + 24] = 'x'; }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BytecodeGame data = TracedGame();
        const Damage damage = c.damage;
        data.damageDebugSymbols = [damage](std::vector<uint8_t>& file) { damage(file, LayoutOf(file)); };
        BytecodeGameFile file(data);
        GameHarness game(harness::Options(file.path()));
        ASSERT_TRUE(game.boot());
        CCode* code = Script_GetByIndex(0)->code;
        EXPECT_EQ(code->debugCopy != nullptr, c.table);
        EXPECT_EQ(code->sourceText != nullptr, c.source);
        // The error report reads whatever is left.
        std::string longMessage;
        try {
            VM_Execute(code, g_GlobalObject, g_GlobalObject, nullptr, nullptr, 0, nullptr);
        } catch (const TVOVLException& exception) {
            const Value error(&exception.value);
            longMessage = game.call("variable_struct_get", {error, Value::Of(std::string("longMessage"))}).Text();
        }
        // The line needs the table and the text. With the table alone the report gives line -1 and
        // no text; without the table it gives the name only, even where the text was kept. If
        // nothing is thrown, longMessage stays empty and the check fails.
        const char* expected = c.table && c.source ? " at gml_Script_traced (line 2) - argument5.hp;\n"
                               : c.table           ? " at gml_Script_traced (line -1) - \n"
                                                   : "at gml_Script_traced\n";
        EXPECT_NE(longMessage.find(expected), std::string::npos) << longMessage;
    }
}

}  // namespace
