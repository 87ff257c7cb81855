#pragma once

// The runner's buffer constants as the demo's packets and chat messages use them.
#include "common/GameCode.h"

namespace game::demo {

inline constexpr int kBufferFixed = 0, kBufferGrow = 1;
inline constexpr int kU8 = 1, kU16 = 3, kU32 = 5, kString = 11, kText = 13;
inline constexpr int kSeekStart = 0;

// The packets' type bytes.
inline constexpr int kPingPacket = 10, kGreetPacket = 11, kCursorPacket = 12;

}  // namespace game::demo
