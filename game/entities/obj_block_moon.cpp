// A block of moon rock that a potion breaks into four stones.
#include "entities/Debris.h"

namespace {

using namespace game;

constexpr int kMoonStone = 236, kPieces = 4, kLastFrame = 3;
constexpr double kSpin = 5;

void Destroy(const Code& code) { BurstDebris(code, {kMoonStone, -1, false, false, kSpin, kLastFrame}, kPieces); }

}  // namespace

GAME_OBJECT(obj_block_moon, GAME_HANDLER(Destroy_0, Destroy));
