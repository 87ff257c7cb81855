#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/Images.h"

#include <map>
#include <string>
#include <vector>

// The game's sources read from game/data/ and the script listing, before they become chunks.
namespace gamedata {

struct ObjectSource {
    int32_t index = 0;
    std::string name;
    std::string parent;  // empty for none
    int32_t sprite = -1, mask = -1, depth = 0;
    bool visible = true, persistent = false, solid = false;
    std::vector<std::string> variables;  // that room creation code may assign
    int line = 1;  // of objects.json
};

// One line of the room creation code file: "ROOM NUMBER PreCreate|Create NAME=VALUE...". A value
// is a real, true or false, a string in double quotes (blanks allowed, no quote inside) or a 64-bit
// integer written with the suffix "i64"; each keeps its kind into the generated code.
struct RoomCodeValue {
    enum class Kind { Real, Boolean, String, Int64 };
    Kind kind = Kind::Real;
    double real = 0;
    bool boolean = false;
    std::string text;
    int64_t int64 = 0;
};

struct RoomCodeAssignment {
    std::string variable;
    RoomCodeValue value;
};

struct RoomCodeSource {
    std::string room;
    int32_t number = 0;
    bool preCreate = false;
    std::vector<RoomCodeAssignment> assignments;  // in the routine's order
    int line = 0;
};

struct TileLayerSource {
    std::string name;
    int32_t depth = 0;
    int32_t tileset = -1;          // -1: a layer without tiles
    std::vector<std::string> grid;  // a character per 16-pixel cell
    int line = 0;
};

struct InstanceSource {
    std::string object;
    int32_t x = 0, y = 0;
    bool creationCode = false;
    int32_t layer = -1;  // the room's instance layer declared last above it; -1: the first one
    int line = 0;
    int32_t xscale = 1, yscale = 1;  // whole-number stretch
};

struct RoomSource {
    std::string file;  // empty for a stub
    int line = 1;      // of the file, or of game.json for a stub
    int32_t index = 0;
    std::string name;
    int32_t width = 640, height = 360, speed = 60;
    std::string templateName;
    std::vector<TileLayerSource> layers;
    std::map<char, int32_t> legend;
    std::vector<InstanceSource> instances;
};

// A sprite drawn from a recipe: every frame the recipe's image of the sprite's size, or for the art
// recipe the frames of its art file.
struct SpriteSource {
    int32_t index = 0;
    std::string name;
    Recipe recipe = Recipe::BLOCK;
    int32_t width = 16, height = 16, frames = 1;
    int32_t originX = 0, originY = 0;
    uint32_t colour = 0;
    std::string text;  // of the glyph recipe
    std::string art;   // the art recipe's file, under the art folder
    std::vector<Image> artFrames;
    int32_t collisionKind = 0;
    int32_t bboxMode = 0;  // automatic, full image, manual
    int32_t bbox[4] = {};  // manual: left, top, right, bottom
    int32_t speed = 15;    // frames per second
    int line = 1;
};

// A tile set of 16-pixel tiles, each showing its index; a wall set also shows each wall shape.
struct TileSetSource {
    int32_t index = 0;
    std::string name;
    int32_t tiles = 1;
    uint32_t colour = 0;
    bool walls = false;
    int32_t style = 0;  // the look its tiles are drawn with (ParseTileStyle)
    int line = 1;
};

// A font rasterised from the system's DejaVu Sans at a pixel size.
struct FontSource {
    int32_t index = 0;
    std::string name;
    int32_t size = 12;
    bool bold = false;
    int line = 1;
};

// A shader of shaders/<index>-<name>.vsh and .fsh: GLSL 330 core text of each stage.
struct ShaderSource {
    int32_t index = 0;
    std::string name;
    std::string vertexPath, pixelPath, vertex, pixel;
};

// A sound generated as 16-bit mono WAV data.
enum class SoundRecipe { TONE, NOISE, SILENCE };
struct SoundSource {
    int32_t index = 0;
    std::string name;
    SoundRecipe recipe = SoundRecipe::SILENCE;
    int32_t frequency = 440;  // of a tone, Hz
    int32_t length = 100;     // milliseconds
    int32_t volume = 100;     // percent
    int line = 1;
};

struct TemplateSource {
    // Every room of the template has these; a stub room gets them as given, tile layers empty.
    std::vector<TileLayerSource> layers;
    // The objects a stub level room is built from; empty in a meta template.
    std::string wall, player, goal, creationCodeObject;
    // Objects every room of the template places (the intro cutscene's room its cutscene object).
    std::vector<std::string> requiredObjects;
};

struct GameSource {
    std::string directory;
    datafile::GeneralHeader header;
    datafile::OptionsDef options;
    std::vector<std::string> roomOrder;
    std::vector<ObjectSource> objects;
    std::vector<SpriteSource> sprites;
    std::vector<TileSetSource> tileSets;
    std::vector<SoundSource> sounds;
    std::vector<FontSource> fonts;
    std::vector<ShaderSource> shaders;
    std::vector<datafile::ExtensionPackageDef> extensions;
    std::map<std::string, TemplateSource> templates;
    std::vector<RoomSource> rooms;
    std::vector<RoomCodeSource> roomCode;
    std::string roomCodePath;          // ../levels/roomcc.txt beside the sources
    std::vector<std::string> listing;  // the script table, a name per code index
    std::string listingPath;
};

// Reads game.json, objects.json, templates.json, rooms/*.room and the listing; every fault is a
// SourceError.
GameSource LoadGameSource(const std::string& directory, const std::string& listingPath);
RoomSource LoadRoomFile(const std::string& path);
// The room creation code file; none when it is absent. A malformed line is a SourceError.
std::vector<RoomCodeSource> LoadRoomCodeFile(const std::string& path);
// sprites.json and tilesets.json, when present.
void LoadSprites(GameSource& game);
void LoadTileSets(GameSource& game);
void LoadSounds(GameSource& game);
void LoadFonts(GameSource& game);
void LoadShaders(GameSource& game);
// extensions.json, when present: packages of library files with the functions they give scripts.
void LoadExtensions(GameSource& game);

}  // namespace gamedata
