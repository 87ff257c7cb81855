#pragma once

#include "datafile/GameChunks.h"
#include "functions/BuiltinCalls.h"

#include <cstdint>
#include <string>
#include <vector>

class CFontOV;

// A glyph of the fixture fonts: its image at (x, 1) of the font's page entry, 12 high.
datafile::FontGlyphDef FixtureGlyph(uint16_t character, int16_t shift, int16_t width, int16_t x = 0,
                                    int16_t offset = 0, std::vector<std::pair<uint16_t, int16_t>> kerning = {});

// "fnt_main": space (shift 5, no image), A (shift 12, 10 wide at offset 1), B (shift 10), C (no
// advance), V (shift 9) kerned after A (-2), B (-1) and V (3), and U+25AF (shift 7); line height 20,
// on a page entry at (16, 32) of page 0, a 128 x 64 texture.
datafile::FontDef MainFixtureFont(const std::string& name = "fnt_main");

// Loads fonts from a data file of their own (one page entry and "FONT"), as the data-file walk
// does, with the builtins of the graphics module registered. The fonts and the text state are
// reset after each test.
class FontTest : public BuiltinCalls {
protected:
    void SetUp() override;
    void TearDown() override;

    // False when the reader refused the file or read outside it.
    bool LoadFonts(const std::vector<datafile::FontDef>& fonts, int32_t formatVersion = 17);
    // The built file, for tests that damage it before loading it with LoadBytes.
    static std::vector<uint8_t> BuildFonts(const std::vector<datafile::FontDef>& fonts);
    bool LoadBytes(std::vector<uint8_t> bytes, int32_t formatVersion = 17);
    // Absolute offset of the FONT chunk's payload in `bytes`.
    static uint32_t FontChunkOffset(const std::vector<uint8_t>& bytes);

    std::vector<uint8_t> file_;
};

// The code points of an ASCII text, zero-terminated, as the drawing routines take lines.
std::vector<int32_t> CodePoints(const std::string& text);
