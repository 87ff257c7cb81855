#pragma once

#include "tiles/EdgeVariants.h"

namespace game {

// The forest keeps an edge's own tile three times in four and takes the variant below it otherwise.
inline constexpr EdgeVariation kForestEdges{ScanOrder::ColumnsFirst, [](const Script& s, int) {
                                                return s.Call<"choose">(1, 1, 1, 2).Real();
                                            }};

}  // namespace game
