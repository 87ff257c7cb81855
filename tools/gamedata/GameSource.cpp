/*
 * Builds the whole game description in memory from a directory of JSON files, room files and a
 * script listing. The loaders run in a fixed order and fill one shared GameSource: game.json sets
 * the header, the options and a placeholder for each room it lists, and the room files later
 * replace those placeholders. Input is checked as it is read, and a fault is reported against its
 * file. Creation code assignments come from a text file of their own, read line by line into typed
 * values.
 */
#include "gamedata/GameSource.h"

#include "gamedata/Json.h"
#include "gamedata/SourceError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace gamedata {

namespace {

// Highest asset index accepted: tables are dense, so a huge index would claim a huge table.
constexpr int32_t kMaxIndex = 65535;

// The names game.json's "options" list may hold, and their bits.
constexpr std::pair<const char*, uint64_t> kOptionNames[] = {
    {"fullscreen", datafile::OPTION_FULLSCREEN},
    {"audio", datafile::OPTION_AUDIO},
    {"show_cursor", datafile::OPTION_SHOW_CURSOR},
    {"alt_enter_fullscreen", datafile::OPTION_ALT_ENTER_FULLSCREEN},
    {"pause_when_inactive", datafile::OPTION_PAUSE_WHEN_INACTIVE},
    {"errors_abort", datafile::OPTION_ERRORS_ABORT},
    {"whole_pixel_collision", datafile::OPTION_WHOLE_PIXEL_COLLISION},
    {"file_sandbox_off", datafile::OPTION_FILE_SANDBOX_OFF},
    {"array_copy_on_write", datafile::OPTION_ARRAY_COPY_ON_WRITE},
};

// The names game.json's "features" list may hold, and their bits of the header's feature mask.
constexpr std::pair<const char*, uint64_t> kFeatureNames[] = {
    {"xinput_pads", datafile::FEATURE_XINPUT_PADS},
    {"collision_pairs", datafile::FEATURE_COLLISION_PAIRS},
};

// A list of names (key "options" or "features") as the bits the table gives them; without the
// list, the bits stay as they are.
template <size_t N>
void LoadNamedBits(const JsonFile& file, json_object* root, const char* key,
                   const std::pair<const char*, uint64_t> (&table)[N], uint64_t& bits) {
    // An absent list and an empty one differ: absent leaves the bits alone, while an empty list
    // clears them all.
    json_object* names = file.Array(root, key, key);
    if (names == nullptr) return;
    // The singular for the error texts is the key without its last letter, so a key passed here
    // has to end in a plural "s".
    const std::string kind = std::string(key).substr(0, std::string(key).size() - 1);  // "option"
    const std::string article = std::string("aeiou").find(kind[0]) == std::string::npos ? "a " : "an ";
    bits = 0;
    for (size_t i = 0; i < json_object_array_length(names); ++i) {
        json_object* name = json_object_array_get_idx(names, i);
        if (!json_object_is_type(name, json_type_string)) file.Fail(key, article + kind + " name is not a string");
        const std::string text = json_object_get_string(name);
        const auto known =
            std::find_if(std::begin(table), std::end(table), [&](const auto& entry) { return text == entry.first; });
        if (known == std::end(table)) file.Fail(text, "unknown " + kind + " \"" + text + "\"");
        bits |= known->second;
    }
}

void LoadGame(GameSource& game) {
    const JsonFile file(game.directory + "/game.json");
    json_object* root = file.Root();
    if (!json_object_is_type(root, json_type_object)) file.Fail("", "game.json holds an object");
    datafile::GeneralHeader& h = game.header;
    h.gameName = file.Text(root, "name", nullptr, "name");
    // Both names start from the same required member; only the display name can be set apart from
    // it.
    h.fileName = h.gameName;
    h.displayName = file.Text(root, "display_name", h.gameName.c_str(), "display_name");
    h.gameId = file.Int(root, "game_id", 0, 0, INT32_MAX, "game_id");
    h.windowWidth = file.Int(root, "window_width", 640, 1, 16384, "window_width");
    h.windowHeight = file.Int(root, "window_height", 360, 1, 16384, "window_height");
    h.majorVersion = 2;
    h.gameSpeed = file.Int(root, "game_speed", 60, 1, 1000, "game_speed");
    // "options": the options that are on; without the list the writer's own default.
    uint64_t options = game.options.optionBits;
    LoadNamedBits(file, root, "options", kOptionNames, options);
    // The helper works on 64 bits because the feature mask needs them; the option bits are
    // narrowed again here, so an option's bit has to lie in the low 32.
    game.options.optionBits = uint32_t(options);
    // The rooms' views draw over one another, so the window's own clear is the frame's only one:
    // black, as behind every room.
    game.options.windowColour = 0;
    LoadNamedBits(file, root, "features", kFeatureNames, h.functionClassifications);
    json_object* rooms = file.Array(root, "rooms", "rooms");
    for (size_t i = 0; rooms != nullptr && i < json_object_array_length(rooms); ++i) {
        json_object* row = json_object_array_get_idx(rooms, i);
        if (!json_object_is_type(row, json_type_object)) file.Fail("rooms", "a room row is not an object");
        RoomSource room;
        // The position in the list is the room's index. LoadRooms holds the room's own file to it,
        // so reordering this list means changing the room files too.
        room.index = int32_t(i);
        room.name = file.Text(row, "name", nullptr, "rooms");
        room.templateName = file.Text(row, "template", "meta", room.name);
        room.line = file.LineNear(room.name);
        // A room that is only listed takes the window's size, so the window members have to be
        // read before this loop. A room file replaces the whole entry, size included.
        room.width = h.windowWidth;
        room.height = h.windowHeight;
        game.rooms.push_back(room);
    }
    json_object* order = file.Array(root, "room_order", "room_order");
    for (size_t i = 0; order != nullptr && i < json_object_array_length(order); ++i) {
        json_object* name = json_object_array_get_idx(order, i);
        if (!json_object_is_type(name, json_type_string)) file.Fail("room_order", "a room name is not a string");
        game.roomOrder.emplace_back(json_object_get_string(name));
    }
    // Covers a missing list as well as an empty one.
    if (game.roomOrder.empty()) file.Fail("room_order", "the room order is empty");
}

// Templates name the layers every room of their kind has, and the objects a stub room is built from.
void LoadTemplates(GameSource& game) {
    const std::string path = game.directory + "/templates.json";
    // Templates are optional: without the file the map stays as it is.
    if (!std::filesystem::exists(path)) return;
    const JsonFile file(path);
    json_object* root = file.Root();
    if (!json_object_is_type(root, json_type_object)) file.Fail("", "templates.json holds an object");
    json_object_object_foreach(root, name, row) {
        if (!json_object_is_type(row, json_type_object)) file.Fail(name, "template " + std::string(name) + " is not an object");
        TemplateSource t;
        json_object* layers = file.Array(row, "layers", name);
        for (size_t i = 0; layers != nullptr && i < json_object_array_length(layers); ++i) {
            // A layer is its name alone, or {"name", "depth", "tileset"} for its depth or a tile layer.
            json_object* layer = json_object_array_get_idx(layers, i);
            // A layer given by name alone keeps the struct's own depth and tileset, since only the
            // object form sets them.
            TileLayerSource l;
            if (json_object_is_type(layer, json_type_string)) {
                l.name = json_object_get_string(layer);
            } else if (json_object_is_type(layer, json_type_object)) {
                l.name = file.Text(layer, "name", nullptr, name);
                l.depth = file.Int(layer, "depth", 0, -1000000, 1000000, name);
                // Here -1 is both the default and an accepted value, so a row may spell out the
                // absence of a tileset.
                l.tileset = file.Int(layer, "tileset", -1, -1, kMaxIndex, name);
            } else {
                file.Fail(name, "a layer is neither a name nor an object");
            }
            t.layers.push_back(l);
        }
        t.wall = file.Text(row, "wall", "", name);
        t.player = file.Text(row, "player", "", name);
        t.goal = file.Text(row, "goal", "", name);
        t.creationCodeObject = file.Text(row, "creation_code_object", "", name);
        json_object* required = file.Array(row, "requires", name);
        for (size_t i = 0; required != nullptr && i < json_object_array_length(required); ++i) {
            json_object* object = json_object_array_get_idx(required, i);
            if (!json_object_is_type(object, json_type_string)) file.Fail(name, "a required object is not a name");
            // The names are only collected here; they are not looked up, as the objects are loaded
            // after the templates.
            t.requiredObjects.emplace_back(json_object_get_string(object));
        }
        game.templates[name] = t;
    }
}

void LoadObjects(GameSource& game) {
    const JsonFile file(game.directory + "/objects.json");
    json_object* root = file.Root();
    if (!json_object_is_type(root, json_type_array)) file.Fail("", "objects.json holds a list of objects");
    for (size_t i = 0; i < json_object_array_length(root); ++i) {
        json_object* row = json_object_array_get_idx(root, i);
        if (!json_object_is_type(row, json_type_object)) file.Fail("", "an object row is not an object");
        ObjectSource o;
        o.name = file.Text(row, "name", nullptr, "");
        // The default of -1 lies below the accepted range of 0 to 65535, so a negative result can
        // only mean that the member is absent. The test below turns that into an error, which
        // makes the index required.
        o.index = file.Int(row, "index", -1, 0, kMaxIndex, o.name);
        if (o.index < 0) file.Fail(o.name, "object " + o.name + " has no index");
        o.line = file.LineNear(o.name);
        o.parent = file.Text(row, "parent", "", o.name);
        o.sprite = file.Int(row, "sprite", -1, -1, kMaxIndex, o.name);
        o.mask = file.Int(row, "mask", -1, -1, kMaxIndex, o.name);
        o.depth = file.Int(row, "depth", 0, -1000000, 1000000, o.name);
        o.visible = file.Bool(row, "visible", true, o.name);
        o.persistent = file.Bool(row, "persistent", false, o.name);
        o.solid = file.Bool(row, "solid", false, o.name);
        json_object* variables = file.Array(row, "variables", o.name);
        for (size_t v = 0; variables != nullptr && v < json_object_array_length(variables); ++v) {
            json_object* name = json_object_array_get_idx(variables, v);
            if (!json_object_is_type(name, json_type_string)) file.Fail(o.name, "a variable name is not a string");
            o.variables.emplace_back(json_object_get_string(name));
        }
        // Compared with the objects read so far, before this one is added, so it can't clash with
        // itself. Index and name each have to be unique: an object at index 5 is refused if an
        // earlier one has 5, whatever its name.
        for (const ObjectSource& other : game.objects) {
            if (other.index == o.index) file.Fail(o.name, "duplicate object index " + std::to_string(o.index));
            if (other.name == o.name) file.Fail(o.name, "duplicate object name " + o.name);
        }
        game.objects.push_back(o);
    }
}

// Reads the .room files in path order and merges them into the rooms that game.json listed. A file
// whose name is listed takes over that entry in place, so the list order holds; a file with an
// unlisted name is appended. A room listed without a file stays as LoadGame made it.
void LoadRooms(GameSource& game) {
    const std::filesystem::path folder = std::filesystem::path(game.directory) / "rooms";
    std::vector<std::string> paths;
    std::error_code error;
    // With the error code, a folder that can't be opened gives an empty loop instead of an
    // exception, so a game without room files still loads.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".room") paths.push_back(entry.path().string());
    }
    // Directory order depends on the file system: sort for the same output everywhere.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        RoomSource room = LoadRoomFile(path);
        auto listed = std::find_if(game.rooms.begin(), game.rooms.end(),
                                   [&](const RoomSource& r) { return r.name == room.name; });
        // Looks for another room with the same index. With A at 0 and B at 1 in game.json, a file
        // for C with index 1 stops here, while a file for B with index 1 passes and goes on to
        // replace the listed B.
        for (const RoomSource& other : game.rooms) {
            if (other.index == room.index && other.name != room.name) {
                throw SourceError(path, room.line, "duplicate room index " + std::to_string(room.index) + " (" + other.name + ")");
            }
        }
        if (listed == game.rooms.end()) {
            game.rooms.push_back(room);
        } else if (!listed->file.empty()) {
            throw SourceError(path, room.line, "duplicate room name " + room.name + " (" + listed->file + ")");
        } else if (listed->index != room.index) {
            // With B listed at 1, a B file that says 5 ends here, unless another room already
            // holds 5 and the loop above reported that first.
            throw SourceError(path, room.line, "room " + room.name + " is index " + std::to_string(listed->index) +
                                                   " in game.json");
        } else {
            // Has to come before the assignment, which overwrites the listed entry and its
            // template name with it.
            if (room.templateName.empty()) room.templateName = listed->templateName;
            *listed = room;
        }
    }
}

// One value of a room creation code assignment; `end` is where its text stops.
RoomCodeValue ParseRoomCodeValue(const std::string& text, size_t begin, size_t& end, const std::string& path,
                                 int line) {
    // The first character decides the form: a quote opens a string, and anything else is a word up
    // to the next blank, tried as a boolean, then as an integer with the i64 suffix, then as a
    // real. The caller makes sure that `begin` is inside the text.
    RoomCodeValue value;
    if (text[begin] == '"') {
        // The string runs to the next quote with no escapes, so it may hold blanks but not a
        // quote.
        const size_t close = text.find('"', begin + 1);
        if (close == std::string::npos) throw SourceError(path, line, "unclosed string");
        end = close + 1;
        // Refuses text glued to the closing quote, such as "a"b, which would otherwise be read as
        // the start of the next assignment.
        if (end < text.size() && text[end] != ' ' && text[end] != '\t') {
            throw SourceError(path, line, "expected a blank after the string");
        }
        value.kind = RoomCodeValue::Kind::String;
        value.text = text.substr(begin + 1, close - begin - 1);
        return value;
    }
    end = std::min(text.find_first_of(" \t", begin), text.size());
    const std::string word = text.substr(begin, end - begin);
    if (word == "true" || word == "false") {
        value.kind = RoomCodeValue::Kind::Boolean;
        value.boolean = word == "true";
        return value;
    }
    const char* first = word.data();
    const char* last = word.data() + word.size();
    // The suffix needs something before it: "12i64" gives the integer 12, while "i64" alone is
    // tried as a real and fails.
    if (word.size() > 3 && word.ends_with("i64")) {
        value.kind = RoomCodeValue::Kind::Int64;
        const auto [stop, error] = std::from_chars(first, last - 3, value.int64);
        // The number has to use up all the text before the suffix, so "1.5i64" stops at the point
        // and is refused. A value too large for the type gives an error code and falls through to
        // the throw as well.
        if (error == std::errc() && stop == last - 3) return value;
    } else {
        const auto [stop, error] = std::from_chars(first, last, value.real);
        // from_chars accepts "inf" and "nan", so finiteness is tested separately. An empty word,
        // as from a blank right after the '=', fails here too and reaches the throw.
        if (error == std::errc() && stop == last && std::isfinite(value.real)) return value;
    }
    throw SourceError(path, line, "\"" + word + "\" is not a real, true, false, a string or an i64 integer");
}

}  // namespace

// Each line gives one routine: the room, a number, the event kind and then any number of
// assignments. The result keeps file order. Neither the room name nor a repeated routine is
// checked here.
std::vector<RoomCodeSource> LoadRoomCodeFile(const std::string& path) {
    std::vector<RoomCodeSource> routines;
    std::ifstream in(path, std::ios::binary);
    if (!in) return routines;  // no room has creation code assignments yet
    int lineNumber = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // The file is opened as binary, so the carriage return of a Windows line ending is still
        // there and would become part of the last value.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        RoomCodeSource code;
        std::string number, kind;
        // Passes over blank lines and those whose first word starts with '#'; a '#' later in a
        // line has no such meaning.
        if (!(words >> code.room) || code.room[0] == '#') continue;
        code.line = lineNumber;
        // Six digits at most keep std::stoi below from overflowing: 999999 is the largest number
        // accepted. The digit test also refuses a sign.
        if (!(words >> number >> kind) || number.empty() || number.size() > 6 ||
            number.find_first_not_of("0123456789") != std::string::npos || (kind != "PreCreate" && kind != "Create")) {
            throw SourceError(path, lineNumber, "expected ROOM NUMBER PreCreate|Create NAME=VALUE...");
        }
        code.number = std::stoi(number);
        code.preCreate = kind == "PreCreate";
        // The stream holds a copy of the line, so its position is also an offset into the line.
        // When the kind is the last word, reading it has hit the end and tellg gives -1; the scan
        // then starts at the line's end and the routine has no assignments.
        const std::streampos rest = words.tellg();
        for (size_t at = rest < 0 ? line.size() : size_t(rest);;) {
            at = line.find_first_not_of(" \t", at);
            if (at == std::string::npos) break;
            const size_t equals = line.find('=', at);
            const size_t blank = std::min(line.find_first_of(" \t", at), line.size());
            // The '=' has to be inside the current word, with a name before it and some text after
            // it. In "speed x=1" the first blank is at 5 and the '=' at 7, so "speed" is reported.
            // A blank inside a quoted value does no harm, as it comes after the '='.
            if (equals == at || equals == std::string::npos || equals > blank || equals + 1 == line.size()) {
                throw SourceError(path, lineNumber, "\"" + line.substr(at, blank - at) + "\" is not NAME=VALUE");
            }
            RoomCodeAssignment assignment;
            assignment.variable = line.substr(at, equals - at);
            // The parser moves `at` past the value, and the loop goes on from there. For x=1 y="a
            // b" the first value ends at 3, the next name starts at 4, and its string ends at 11,
            // the end of the line.
            assignment.value = ParseRoomCodeValue(line, equals + 1, at, path, lineNumber);
            code.assignments.push_back(std::move(assignment));
        }
        routines.push_back(code);
    }
    return routines;
}

namespace {

void LoadListing(GameSource& game) {
    std::ifstream in(game.listingPath, std::ios::binary);
    // Unlike the creation code file, the listing is required.
    if (!in) throw SourceError(game.listingPath, 1, "cannot read the script listing");
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are kept too, so line n of the file is entry n - 1.
        game.listing.push_back(line);
    }
}

}  // namespace

GameSource LoadGameSource(const std::string& directory, const std::string& listingPath) {
    GameSource game;
    game.directory = directory;
    game.listingPath = listingPath;
    // The file lies beside the source directory, not in it: "data/src" leads to
    // "data/levels/roomcc.txt" once the ".." is folded away. This works on the text of the path
    // alone, so the file need not exist.
    game.roomCodePath = (std::filesystem::path(directory) / ".." / "levels" / "roomcc.txt").lexically_normal().string();
    // Has to run before LoadRooms, which matches the room files against the rooms listed here; run
    // the other way round, listed rooms would be appended a second time.
    LoadGame(game);
    LoadTemplates(game);
    LoadObjects(game);
    LoadSprites(game);
    LoadTileSets(game);
    LoadSounds(game);
    LoadFonts(game);
    LoadShaders(game);
    LoadExtensions(game);
    LoadRooms(game);
    LoadListing(game);
    game.roomCode = LoadRoomCodeFile(game.roomCodePath);
    return game;
}

}  // namespace gamedata
