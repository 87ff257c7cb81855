#pragma once

// Debris: the pieces that breakable blocks and shattered potions burst into, and the global queue
// that decides which of them fade away.
#include "common/GameCode.h"

namespace game {

// Appends a new piece to the debris queue; past the cap the oldest entry starts to fade, if its
// piece still exists.
void QueueDebris(const Code& code, const Value& piece);

// Creates a piece of the object at self's position on the debris layer and queues it.
Value CreateDebris(const Code& code, int object);

// Launches the piece at the speed and direction given, in pixels per tick and degrees.
void LaunchDebris(const Code& code, const Value& piece, double speed, double direction);

// Sets the frame the piece shows.
void SetDebrisFrame(const Code& code, const Value& piece, const Value& frame);

// What a block's burst makes: how many pieces of which object, and how they spin and pick a frame.
struct DebrisBurst {
    int object;
    // In the death realm the pieces are of this object instead, or -1 for the same object.
    int deathRealmObject;
    // The pieces take the block's `fragment_sprites`.
    bool blockSprite;
    // A block that crumbled by time (`death_to_time`) drops its pieces from below it.
    bool dropWhenTimed;
    double spin;
    // The frame is drawn from 0 to this, or from 0 to the piece's frame count when negative.
    int lastFrame;
};

// Bursts self into `count` pieces flying up; a block that crumbled by time drops them instead.
void BurstDebris(const Code& code, const DebrisBurst& burst, double count);

// The burst of a dirt block and its variants, and of the crumbling block, which drops its pieces.
void BurstDirt(const Code& code, bool dropWhenTimed);

// Sets the two values of a dirt block after its parent's Create.
void DirtBlockCreate(const Code& code, int fragments, int sprite);

// The regrowing blocks' burst and the marker that brings the block back.
void BurstRegrowBlock(const Code& code, int marker);

// The defaults both kinds of piece share, and each kind's per-tick update and drawing.
void DebrisCreate(const Code& code, double rot);
void FragmentUpdate(const Code& code);
void SkullUpdate(const Code& code);
void DebrisDraw(const Code& code);

}  // namespace game
