#include "tiles/WorldEdges.h"

namespace game {

// Every edge of the moon has four variants, equally likely.
const EdgeVariation kMoonEdges{ScanOrder::RowsFirst,
                               [](const Script& s, int) { return s.Call<"irandom_range">(1, 4).Real(); }};

// The volcano's floors and ceilings have four variants, its side walls two, each equally likely.
const EdgeVariation kVolcanoEdges{ScanOrder::RowsFirst, [](const Script& s, int edge) {
                                      return s.Call<"irandom_range">(1, edge == 44 || edge == 45 ? 4 : 2).Real();
                                  }};

// Every edge of the death realm has four variants; the last is half as likely as each of the others.
const EdgeVariation kDeathrealmEdges{ScanOrder::RowsFirst, [](const Script& s, int) {
                                         return s.Call<"choose">(1, 1, 2, 2, 3, 3, 4).Real();
                                     }};

}  // namespace game
