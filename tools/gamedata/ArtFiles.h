#pragma once

#include "gamedata/Images.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The art sources of the sprites drawn by hand: text pixel maps with a palette of named or literal
// colours, files that flash the frames of another, and PNG strips of frames side by side.
namespace gamedata {

// Where a reference to an art file was written, for the fault when the file is not there.
struct ArtReference {
    std::string file;
    int line = 1;
};

class ArtFiles {
public:
    // The art folder; its palette.txt holds the game's named colours.
    explicit ArtFiles(std::string folder);

    // The frames of the source at `path` (relative to the folder), which must hold exactly `frames`
    // frames of width x height. Every fault is a SourceError naming the file, line and reason.
    std::vector<Image> Frames(const std::string& path, int32_t width, int32_t height, int32_t frames,
                              const ArtReference& from);

private:
    struct Size {
        int32_t width, height, frames;
    };
    std::vector<Image> Load(const std::string& path, const Size& size, const ArtReference& from, bool derivable);
    std::vector<Image> ReadText(const std::string& file, const std::string& text, const Size& size, bool derivable);
    const std::map<std::string, uint32_t>& Palette();

    std::string folder_;
    bool paletteRead_ = false;
    std::map<std::string, uint32_t> palette_;
};

}  // namespace gamedata
