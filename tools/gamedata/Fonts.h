#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"
#include "gamedata/Images.h"

namespace gamedata {

// Rasterises the font's characters (ASCII, Latin-1 and every character that the string tables of
// its languages use) into one image of glyph cells, each as high as a line, with every texel either
// clear or opaque white, and fills the font's record and glyphs (positions in that image, advances,
// offsets and kerning). Characters the face lacks are left out. A face that cannot be read or
// sized is a SourceError at the font's row of <sources>/fonts.json.
Image RasteriseFont(const FontSource& font, datafile::FontDef& d, const std::string& sourceDirectory);

}  // namespace gamedata
