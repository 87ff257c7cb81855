// The glyph sprite of one binding code for a controller type (1 keyboard and mouse, 0 pad): every
// key, mouse button, pad button and stick direction the game shows has a sprite of its own, the
// rest share the fallback glyph. "No key" has no glyph at all.
#include "options/CodeRuns.h"

namespace {

using namespace game;

constexpr int kFallback = 275, kNoSprite = -4;

const CodeRun<int> kKeyboardGlyphs[] = {
    {-1, {kNoSprite}},
    {1, {72, 243, 540, 369, 651}},
    {8, {617, 50}},
    {13, {203}},
    {16, {168, 16, 668}},
    {27, {160}},
    {32, {473}},
    {37, {405, 542, 475, 240}},
    {48, {532, 658, 557, 245, 657, 477, 424, 384, 215, 169}},
    {65, {14,  198, 12,  137, 386, 545, 196, 129, 567, 102, 301, 643, 403,
          534, 237, 100, 400, 676, 423, 434, 297, 128, 172, 228, 335, 654}},
    {96, {559, 395, 96, 241, 183, 682, 679, 537, 298, 295, 138, 662}},
    {109, {306, 70, 609}},
    {161, {76}},
    {163, {239}},
    {165, {195}},
    {186, {611, 368, 522, 397, 131, 112, 486}},
    {219, {390, 124, 319, 383}},
};

// The negative codes run upward from -32788: right stick up and left, then left stick up and left.
const CodeRun<int> kPadGlyphs[] = {
    {32769, {30, 303, 623, 631, 330, 192, 560, 54, 422, 603, 261, 586, 587, 470, 613, 474, 463, 524, 350, 533}},
    {-32788, {337, 558, 527, 33}},
    {33000, {85, 206}},
};

int Glyph(const int* sprite) { return sprite != nullptr ? *sprite : kFallback; }

Value key_to_image(const Script& s) {
    if (Equal(s.Real(1), 1)) return Glyph(FindCode(kKeyboardGlyphs, s.Real(0)));
    if (Equal(s.Real(1), 0)) return Glyph(FindCode(kPadGlyphs, s.Real(0)));
    return "unknown controller";
}

GAME_SCRIPT_ASSET(key_to_image, GAME_FUNCTION(key_to_image));

}  // namespace
