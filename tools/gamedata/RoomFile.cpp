/*
 * Reads a room's text file into a RoomSource in one pass, then checks the tile grids against the
 * finished room. Each line is either a directive, split into words, or, while a grid is open, a
 * raw row of that grid. Words, Number and Expect do the splitting and the checks of values and
 * counts. Any fault throws a SourceError with the path and a line, so a caller never gets a
 * half-read room.
 */
#include "gamedata/GameSource.h"
#include "gamedata/SourceError.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace gamedata {

namespace {

// Rooms larger than this are a typing slip rather than a level.
constexpr int32_t kMaxRoomSide = 1 << 16;
// The side of a grid cell in room units, and also the smallest width or height a room may have.
constexpr int32_t kCell = 16;

// Splits on any run of whitespace, so indentation does not matter. A blank line gives an empty
// list, which must be ruled out before the first word is used.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// The whole word must be a decimal integer: "12x" and "+5" are refused. Parsing into 64 bits lets
// 3000000000 reach the range check instead of wrapping, and the 32-bit bounds make the final cast
// lossless.
int32_t Number(const std::string& path, int line, const std::string& word, int32_t low, int32_t high) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) {
        throw SourceError(path, line, "\"" + word + "\" is not a number");
    }
    if (value < low || value > high) {
        throw SourceError(path, line, word + " is out of range (" + std::to_string(low) + " to " +
                                          std::to_string(high) + ")");
    }
    return int32_t(value);
}

// The bounds count the directive itself, so a low of 3 means two values, and the message takes one
// off. The list must not be empty.
void Expect(const std::string& path, int line, const std::vector<std::string>& words, size_t low, size_t high) {
    if (words.size() < low || words.size() > high) {
        throw SourceError(path, line, "\"" + words[0] + "\" takes " + std::to_string(low - 1) +
                                          (high > low ? " or more" : "") + " values");
    }
}

}  // namespace

// The room format: a directive per line ("room INDEX NAME", "size W H", "speed N", "template NAME",
// "layer NAME DEPTH", "tiles NAME DEPTH TILESET" followed by the grid rows and "end",
// "legend CHAR TILE", "instance OBJECT X Y [cc] [scale SX SY]", the scale whole numbers that
// stretch the instance); "#" starts a comment line. An instance goes on
// the last "layer" above it, or on the room's first one.
RoomSource LoadRoomFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(path, 1, "cannot read the file");
    RoomSource room;
    room.file = path;
    bool haveHeader = false, haveSize = false;
    // The tile layer whose rows are being read, or null between grids. No layer is added while it
    // is set, so the pointer into the layers stays valid.
    TileLayerSource* grid = nullptr;
    int lineNumber = 0;
    std::vector<int> legendLines;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        // The file is opened in binary, so a CRLF ending leaves its '\r' here; kept, it would make
        // every grid row one cell too wide and hide the closing "end".
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // This comes before the split into words because inside a grid each character is a cell: a
        // line starting with '#' is a row, not a comment, and a blank line counts as an empty row.
        // Only a line that is exactly "end" closes the grid.
        if (grid != nullptr) {
            if (line == "end") {
                grid = nullptr;
            } else {
                grid->grid.push_back(line);
            }
            continue;
        }
        const std::vector<std::string> words = Words(line);
        if (words.empty() || words[0][0] == '#') continue;
        const std::string& key = words[0];
        if (key == "room") {
            Expect(path, lineNumber, words, 3, 3);
            room.index = Number(path, lineNumber, words[1], 0, 65535);
            room.name = words[2];
            room.line = lineNumber;
            haveHeader = true;
        } else if (key == "size") {
            Expect(path, lineNumber, words, 3, 3);
            room.width = Number(path, lineNumber, words[1], kCell, kMaxRoomSide);
            room.height = Number(path, lineNumber, words[2], kCell, kMaxRoomSide);
            haveSize = true;
        } else if (key == "speed") {
            Expect(path, lineNumber, words, 2, 2);
            room.speed = Number(path, lineNumber, words[1], 1, 1000);
        } else if (key == "template") {
            Expect(path, lineNumber, words, 2, 2);
            room.templateName = words[1];
        } else if (key == "layer" || key == "tiles") {
            Expect(path, lineNumber, words, key == "tiles" ? 4 : 3, key == "tiles" ? 4 : 3);
            TileLayerSource layer;
            layer.name = words[1];
            layer.depth = Number(path, lineNumber, words[2], -1000000, 1000000);
            layer.line = lineNumber;
            // Plain and tile layers share one set of names.
            for (const TileLayerSource& other : room.layers) {
                if (other.name == layer.name) throw SourceError(path, lineNumber, "duplicate layer " + layer.name);
            }
            // A negative tileset is what marks a plain layer in the instance search and the grid
            // checks below, hence the lower bound of 0 here.
            if (key == "tiles") layer.tileset = Number(path, lineNumber, words[3], 0, 65535);
            room.layers.push_back(layer);
            if (key == "tiles") grid = &room.layers.back();
        } else if (key == "legend") {
            Expect(path, lineNumber, words, 3, 3);
            // The size is counted in bytes, so a letter that UTF-8 writes in several bytes is
            // refused; '.' is kept for the empty cell. A letter given twice takes its last tile.
            if (words[1].size() != 1 || words[1][0] == '.') {
                throw SourceError(path, lineNumber, "a legend letter is one character other than '.'");
            }
            room.legend[words[1][0]] = Number(path, lineNumber, words[2], 0, 65535);
        } else if (key == "instance") {
            Expect(path, lineNumber, words, 4, 8);
            InstanceSource instance;
            instance.object = words[1];
            // Positions may lie outside the room, from -65536 to 131072.
            instance.x = Number(path, lineNumber, words[2], -kMaxRoomSide, 2 * kMaxRoomSide);
            instance.y = Number(path, lineNumber, words[3], -kMaxRoomSide, 2 * kMaxRoomSide);
            size_t next = 4;
            if (words.size() > next && words[next] == "cc") {
                instance.creationCode = true;
                ++next;
            }
            // The marks have a fixed order, "cc" and then "scale" with exactly two numbers ending
            // the line. "instance a 0 0 scale 2 1" has 7 words and next is 4, so it matches; with
            // "cc" after the numbers it does not, and the check below refuses the line.
            if (words.size() == next + 3 && words[next] == "scale") {
                instance.xscale = Number(path, lineNumber, words[next + 1], 1, kMaxRoomSide);
                instance.yscale = Number(path, lineNumber, words[next + 2], 1, kMaxRoomSide);
                next += 3;
            }
            if (words.size() != next) throw SourceError(path, lineNumber, "unknown instance mark \"" + words[next] + "\"");
            instance.line = lineNumber;
            // Walks back from the newest layer past tile layers: after "layer A" and "tiles T" an
            // instance gets index 0, that of A. Layers are only appended, so the index stays
            // right.
            for (size_t l = room.layers.size(); l-- > 0;) {
                if (room.layers[l].tileset < 0) {
                    instance.layer = int32_t(l);
                    break;
                }
            }
            room.instances.push_back(instance);
        } else {
            throw SourceError(path, lineNumber, "unknown directive \"" + key + "\"");
        }
    }
    // Without this check a forgotten "end" would swallow the rest of the file as rows; the fault
    // is put at the line that opened the grid.
    if (grid != nullptr) throw SourceError(path, grid->line, "tile grid " + grid->name + " has no \"end\"");
    if (!haveHeader) throw SourceError(path, 1, "no \"room INDEX NAME\" line");
    if (!haveSize) throw SourceError(path, 1, "no \"size W H\" line");
    // Grids are checked once the whole file is read: the legend may follow them. A partial cell at
    // the right or bottom edge still has a character.
    const size_t columns = size_t((room.width + kCell - 1) / kCell), rows = size_t((room.height + kCell - 1) / kCell);
    // The counts are rounded up: a room 100 by 64 needs 7 columns and 4 rows.
    for (const TileLayerSource& layer : room.layers) {
        if (layer.tileset < 0) continue;
        if (layer.grid.size() != rows) {
            throw SourceError(path, layer.line, "tile grid " + layer.name + " has " + std::to_string(layer.grid.size()) +
                                                    " rows, the room needs " + std::to_string(rows));
        }
        for (size_t r = 0; r < rows; ++r) {
            const int rowLine = layer.line + 1 + int(r);
            if (layer.grid[r].size() != columns) {
                throw SourceError(path, rowLine, "the row is " + std::to_string(layer.grid[r].size()) +
                                                     " cells wide, the room needs " + std::to_string(columns));
            }
            for (char cell : layer.grid[r]) {
                if (cell != '.' && room.legend.count(cell) == 0) {
                    throw SourceError(path, rowLine, std::string("unknown legend letter '") + cell + "'");
                }
            }
        }
    }
    return room;
}

}  // namespace gamedata
