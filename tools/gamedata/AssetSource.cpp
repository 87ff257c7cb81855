/*
 * Fills the sprite, tile set, sound and font lists of a game from JSON tables in the game's
 * directory. Each loader hands the shared table reader a callback: the reader checks the list, the
 * name and the index of a row, the callback reads the other fields with their defaults and ranges,
 * and then the row is appended. A bad value goes to the JSON file's Fail together with a name to
 * report it near, and the code after such a call relies on it not returning. The four loaders do
 * not read each other's lists, so they need no order among themselves.
 */
#include "gamedata/ArtFiles.h"
#include "gamedata/GameSource.h"
#include "gamedata/Json.h"
#include "gamedata/TexturePacker.h"

#include <algorithm>
#include <filesystem>

namespace gamedata {

namespace {

constexpr int32_t kMaxIndex = 65535;
constexpr int32_t kMaxFrames = 256;
// Tile sets are one image on one page: 40 tiles of 16 pixels to a row, as many rows as fit.
constexpr int32_t kMaxTiles = 40 * (kTexturePageSize / 16 - 1);

// A list of exactly `count` integers in [low, high].
std::vector<int32_t> Ints(const JsonFile& file, json_object* list, size_t count, int32_t low, int32_t high,
                          const std::string& key, const std::string& near) {
    // The count is settled first, so that callers can index the result without a test of their
    // own, as the origin and bbox readers do.
    if (json_object_array_length(list) != count) file.Fail(near, "\"" + key + "\" holds " + std::to_string(count) + " numbers");
    std::vector<int32_t> values;
    for (size_t i = 0; i < count; ++i) {
        json_object* item = json_object_array_get_idx(list, i);
        // An item that is not an integer becomes low - 1, just below the range, so the test below
        // refuses it with the same message. In 64 bits that subtraction cannot overflow, and a
        // number too large for 32 bits fails the range test instead of being cut down.
        const int64_t value = json_object_is_type(item, json_type_int) ? json_object_get_int64(item) : int64_t(low) - 1;
        if (value < low || value > high) {
            file.Fail(near, "\"" + key + "\" holds numbers from " + std::to_string(low) + " to " + std::to_string(high));
        }
        values.push_back(int32_t(value));
    }
    return values;
}

uint32_t Colour(const JsonFile& file, json_object* row, const std::string& name) {
    const std::string text = file.Text(row, "colour", "", name);
    // An empty text, which is also the default for a row without the field, falls back to a colour
    // taken from the name.
    if (text.empty()) return ColourOfName(name);
    uint32_t colour = 0;
    if (!ParseColour(text, colour)) file.Fail(name, name + ": colour \"" + text + "\" is not #RRGGBB or #RRGGBBAA");
    return colour;
}

// The rows of a table file: a list of objects, each with a unique index and name.
template <typename Row, typename Read>
void LoadTable(const std::string& path, std::vector<Row>& rows, Read&& read) {
    // A game need not have every table: without the file the list stays as it is.
    if (!std::filesystem::exists(path)) return;
    const JsonFile file(path);
    json_object* root = file.Root();
    if (!json_object_is_type(root, json_type_array)) file.Fail("", "the file holds a list of rows");
    for (size_t i = 0; i < json_object_array_length(root); ++i) {
        json_object* row = json_object_array_get_idx(root, i);
        if (!json_object_is_type(row, json_type_object)) file.Fail("", "a row is not an object");
        Row r;
        r.name = file.Text(row, "name", nullptr, "");
        // The default -1 lies outside the accepted range, so it marks an absent index and cannot
        // be confused with a real 0.
        r.index = file.Int(row, "index", -1, 0, kMaxIndex, r.name);
        if (r.index < 0) file.Fail(r.name, r.name + " has no index");
        // Set before the callback runs, because the sprite reader passes the line on to the art
        // loader.
        r.line = file.LineNear(r.name);
        for (const Row& other : rows) {
            if (other.index == r.index) file.Fail(r.name, "duplicate index " + std::to_string(r.index));
            if (other.name == r.name) file.Fail(r.name, "duplicate name " + r.name);
        }
        // The row is added after the callback, which may therefore return early and still keep its
        // row, as the sprite reader does without a bbox.
        read(file, row, r);
        rows.push_back(r);
    }
}

}  // namespace

void LoadSprites(GameSource& game) {
    // One object serves the whole table, so the palette it holds is shared by all the art sprites.
    ArtFiles art(game.directory + "/art");
    LoadTable(game.directory + "/sprites.json", game.sprites, [&art](const JsonFile& file, json_object* row, SpriteSource& s) {
        const std::string recipe = file.Text(row, "recipe", nullptr, s.name);
        if (!ParseRecipe(recipe, s.recipe)) file.Fail(s.name, s.name + ": unknown recipe \"" + recipe + "\"");
        s.width = file.Int(row, "width", 16, 1, kTexturePageSize - 2, s.name);
        s.height = file.Int(row, "height", 16, 1, kTexturePageSize - 2, s.name);
        s.frames = file.Int(row, "frames", 1, 1, kMaxFrames, s.name);
        s.speed = file.Int(row, "speed", 15, 0, 1000, s.name);
        s.colour = Colour(file, row, s.name);
        if (json_object* origin = file.Array(row, "origin", s.name)) {
            const std::vector<int32_t> xy = Ints(file, origin, 2, -kTexturePageSize, 2 * kTexturePageSize, "origin", s.name);
            s.originX = xy[0];
            s.originY = xy[1];
        }
        s.text = file.Text(row, "text", "", s.name);
        if (s.recipe == Recipe::ART) {
            s.art = file.Text(row, "art", "", s.name);
            if (s.art.empty()) file.Fail(s.name, s.name + ": an \"art\" sprite names its file in \"art\"");
            // The file must match the size and frame count exactly, so those fields have to be
            // read before this call.
            s.artFrames = art.Frames(s.art, s.width, s.height, s.frames, {file.Path(), s.line});
        }
        const bool capped = s.recipe == Recipe::KEY || s.recipe == Recipe::BUTTON;
        const bool lettered = s.recipe == Recipe::LABEL;
        if ((lettered || capped) && !HasGlyphs(s.text)) {
            file.Fail(s.name, s.name + ": a label, key or button sprite needs a \"text\" of letters, digits and key signs");
        }
        // Keys and buttons take their size from the text, whatever width and height the row gives.
        // This comes before the bbox, which is checked against the final size.
        if (capped) {
            s.width = CapWidth(s.recipe, s.text);
            s.height = 16;
        }
        if (const char* fault = RecipeTextFault(s.recipe, s.text)) {
            file.Fail(s.name, s.name + ": a \"" + recipe + "\" sprite needs a \"text\" naming " + fault);
        }
        const std::string collision = file.Text(row, "collision", "box", s.name);
        static constexpr const char* kKinds[] = {"box", "precise", "rotated"};
        const auto kind = std::find(std::begin(kKinds), std::end(kKinds), collision);
        if (kind == std::end(kKinds)) file.Fail(s.name, s.name + ": collision is box, precise or rotated");
        // The kind is stored as its place in the array: box is 0, precise 1 and rotated 2.
        // Reordering the names would change the stored numbers.
        s.collisionKind = int32_t(kind - std::begin(kKinds));
        json_object* bbox = nullptr;
        // Without a bbox the callback ends here and the row keeps its default box, so a field that
        // every sprite needs must be read above this line.
        if (!json_object_object_get_ex(row, "bbox", &bbox) || bbox == nullptr) return;
        if (json_object_is_type(bbox, json_type_array)) {
            // The first check uses the longer side, the second each side by itself. Edges are
            // inclusive: a 16 x 8 sprite takes [0, 0, 15, 7], while [0, 0, 15, 8] passes the first
            // check and fails the second, since 8 is not below the height.
            const std::vector<int32_t> box = Ints(file, bbox, 4, 0, std::max(s.width, s.height) - 1, "bbox", s.name);
            if (box[0] > box[2] || box[1] > box[3] || box[2] >= s.width || box[3] >= s.height) {
                file.Fail(s.name, s.name + ": the bbox [left, top, right, bottom] lies outside the frame");
            }
            std::copy(box.begin(), box.end(), s.bbox);
            // Mode 2 is an explicit box and mode 1 the full frame; "auto" leaves the mode at its
            // default.
            s.bboxMode = 2;
        } else if (json_object_is_type(bbox, json_type_string) && std::string(json_object_get_string(bbox)) == "full") {
            s.bboxMode = 1;
        } else if (!json_object_is_type(bbox, json_type_string) || std::string(json_object_get_string(bbox)) != "auto") {
            file.Fail(s.name, s.name + ": bbox is \"auto\", \"full\" or [left, top, right, bottom]");
        }
    });
}

void LoadTileSets(GameSource& game) {
    LoadTable(game.directory + "/tilesets.json", game.tileSets, [](const JsonFile& file, json_object* row, TileSetSource& t) {
        t.tiles = file.Int(row, "tiles", 1, 1, kMaxTiles, t.name);
        t.colour = Colour(file, row, t.name);
        t.walls = file.Bool(row, "walls", false, t.name);
        const std::string style = file.Text(row, "style", "plain", t.name);
        if (!ParseTileStyle(style, t.style)) file.Fail(t.name, t.name + ": unknown style \"" + style + "\"");
    });
}

void LoadSounds(GameSource& game) {
    LoadTable(game.directory + "/sounds.json", game.sounds, [&game](const JsonFile& file, json_object* row, SoundSource& s) {
        static constexpr std::pair<const char*, SoundRecipe> kRecipes[] = {
            {"tone", SoundRecipe::TONE}, {"noise", SoundRecipe::NOISE}, {"silence", SoundRecipe::SILENCE},
            {"effect", SoundRecipe::EFFECT}, {"music", SoundRecipe::MUSIC}};
        const std::string recipe = file.Text(row, "recipe", nullptr, s.name);
        const auto known = std::find_if(std::begin(kRecipes), std::end(kRecipes), [&](const auto& r) { return recipe == r.first; });
        if (known == std::end(kRecipes)) file.Fail(s.name, s.name + ": unknown recipe \"" + recipe + "\"");
        s.recipe = known->second;
        s.frequency = file.Int(row, "frequency", 440, 20, 20000, s.name);
        s.length = file.Int(row, "length", 100, 1, 10000, s.name);
        s.volume = file.Int(row, "volume", 100, 0, 100, s.name);
        const bool hasText = s.recipe == SoundRecipe::EFFECT || s.recipe == SoundRecipe::MUSIC;
        const std::string text = file.Text(row, "file", "", s.name);
        // True in both wrong cases: an effect or music without a file, and any other recipe with
        // one. A tone without a file compares false with true and passes.
        if (hasText == text.empty()) file.Fail(s.name, s.name + ": an effect or music names its \"file\", and only they do");
        if (hasText) s.file = game.directory + "/" + text;
    });
}

void LoadFonts(GameSource& game) {
    LoadTable(game.directory + "/fonts.json", game.fonts, [](const JsonFile& file, json_object* row, FontSource& f) {
        f.face = file.Text(row, "face", "", f.name);
        if (f.face.empty()) file.Fail(f.name, "font " + f.name + " names no face file");
        f.size = file.Int(row, "size", 12, 4, 96, f.name);
        f.scale = file.Int(row, "scale", 1, 1, 8, f.name);
        json_object* advances = nullptr;
        if (json_object_object_get_ex(row, "advances", &advances)) {
            if (!json_object_is_type(advances, json_type_object)) file.Fail(f.name, "font " + f.name + ": \"advances\" is an object");
            // Each key is a run of characters that share one width: "il" with 3 adds an entry for
            // i and another for l.
            json_object_object_foreach(advances, characters, width) {
                // The width is read again by its key, so that Int checks its type and range; the
                // loop's own value stays unused.
                const int32_t advance = file.Int(advances, characters, 0, 1, 255, f.name);
                (void)width;
                for (const char c : std::string(characters)) {
                    // The cast makes the test the same whether char is signed or not. The bytes of
                    // a UTF-8 character beyond ASCII are 128 or more, so they are refused.
                    if (uint8_t(c) < 32 || uint8_t(c) > 126) file.Fail(f.name, "font " + f.name + ": \"advances\" names ASCII characters");
                    f.advances.push_back({uint16_t(c), advance});
                }
            }
        }
    });
}

}  // namespace gamedata
