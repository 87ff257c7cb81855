#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The images the tool draws for sprites and tile sets: RGBA pixels, rows top to bottom.
namespace gamedata {

struct Image {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgba;

    Image() = default;
    Image(int32_t w, int32_t h) : width(w), height(h), rgba(size_t(w) * size_t(h) * 4, 0) {}
    // Colours are 0xAARRGGBB; pixels outside the image are left alone.
    void Set(int32_t x, int32_t y, uint32_t colour);
    void Fill(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
    uint8_t Alpha(int32_t x, int32_t y) const { return rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3]; }
    // Copies every pixel of the other image to (x, y).
    void Blit(const Image& other, int32_t x, int32_t y);
};

// An opaque colour from the FNV-1a hash of a name, never darker than a quarter in any channel, so
// that assets without a colour of their own still differ and show on black.
uint32_t ColourOfName(const std::string& name);
// "#RRGGBB" as an opaque colour; false for any other text.
bool ParseColour(const std::string& text, uint32_t& colour);

// The recipes a sprite frame is drawn from.
enum class Recipe { BLANK, BOX, BLOCK, SPIKE, CIRCLE, GLOW, FLASK, BURST, SOLID, BRICKS, FOG, LABEL, RING, ART, BALL, SAW,
                    BUBBLE, KEY, BUTTON, POINTER, UI_BUTTON, PLATE, DECOR, LEVEL_SELECT, ARROW, RULE, SCENE, HUB };
// The recipe of a name; false for an unknown one.
bool ParseRecipe(const std::string& name, Recipe& recipe);
// Frame `frame` of `frames` of a sprite of that size: text is the flask recipe's layer, the burst
// recipe's band, the label recipe's letters, the spike recipe's direction, the ball and bubble
// recipes' state, the key and button recipes' label, the plate recipe's shape, the decor recipe's
// decoration, the level-select recipe's part, the arrow recipe's side, the sign recipe's sign, the
// scene recipe's piece or the hub recipe's piece.
Image DrawRecipe(Recipe recipe, int32_t width, int32_t height, uint32_t colour, int32_t frame, int32_t frames,
                 const std::string& text);

// The width of a key cap (KEY) or pad button (BUTTON) glyph, which follows its label; both are 16
// pixels high.
int32_t CapWidth(Recipe recipe, const std::string& text);
// Whether the text (UTF-8) is not empty and the small pixel font has each of its characters:
// digits, letters of either case, the signs of the keys and the four arrows.
bool HasGlyphs(const std::string& text);
// For a recipe that draws one of several named things, what the "text" must name when it is not
// one of them ("its side: left or right"); null when the text is fine or the recipe
// takes any text.
const char* RecipeTextFault(Recipe recipe, const std::string& text);

// The colour three quarters as bright (alpha kept); the colour a fraction t of the way from a to
// b (alpha too).
uint32_t Darker(uint32_t colour);
uint32_t Mix(uint32_t a, uint32_t b, double t);
// A block of the colour with a darker border a pixel wide.
void DrawBlock(Image& image, uint32_t colour);
// Text (UTF-8) in the small pixel font, each pixel a scale x scale square, a pixel of space between
// glyphs; its width at that scale.
void DrawText(Image& image, int32_t x, int32_t y, const std::string& text, int32_t scale, uint32_t colour);
int32_t TextWidth(const std::string& text, int32_t scale);

// The index of a tile set's style by its name ("plain", "bricks", "earth", "basalt", "regolith",
// "crypt", "lava"); false for an unknown one. Style 0 is "plain".
bool ParseTileStyle(const std::string& name, int32_t& style);
// A tile set's image: tiles of the given size, `columns` to a row, tile 0 empty. The style gives
// the material. A plain set without walls is blocks of the colour with a darker border; other sets
// without walls are their material. In a wall set every tile is a piece of wall in the shape the
// wall autotiler gives its column (tiles 40-67; the rows below are variants of them, the first
// row lone blocks): an outline and bevel on each open side, a cap on a floor, rounded outer
// corners and a lit inner corner; the variants show cracks and hollows, and a decorated style's
// edge decorations several cells wide show windows.
Image DrawTileSet(int32_t tileCount, int32_t columns, int32_t tileSize, uint32_t colour, bool walls, int32_t style);

}  // namespace gamedata
