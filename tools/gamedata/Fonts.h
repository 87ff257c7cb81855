#pragma once

#include "datafile/GameChunks.h"
#include "gamedata/GameSource.h"
#include "gamedata/Images.h"

namespace gamedata {

// Rasterises the font's characters (ASCII and Latin-1) into one image of glyph cells, each as high
// as a line, and fills the font's record and glyphs (positions in that image, advances, offsets
// and kerning). A font file that cannot be read is a SourceError at the font's row.
Image RasteriseFont(const FontSource& font, datafile::FontDef& d, const std::string& file);

}  // namespace gamedata
