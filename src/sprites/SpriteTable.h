#pragma once

#include <cstdint>

class CSprite;
struct GameDataChunk;

// The sprite table: sprites by index, with their names and a map from name to index. Empty slots
// hold no sprite; slots are never removed.

// Deletes every sprite and name and empties the table (the chunk walk begins).
void Sprite_Init();
// Reads the "SPRT" chunk: a slot count, then one record offset per slot (0 leaves the slot empty).
// format2 is set for version-2 games. False, with the file failed, when a record is damaged.
bool Sprite_Load(GameDataChunk& chunk, bool format2);
// Gives sprites made at run time their textures and page entries once the device exists.
void Sprite_InitTextures();
// Frees everything at shutdown.
void Sprite_Free();
// Appends a slot holding a new empty sprite named "__newsprite<index>"; returns the index.
int32_t Sprite_AddEmpty();
// Told when a sprite's size, origin or box changed away from the script builtins (a background load
// built it), so that the instances showing it get new boxes. Set once by the runner core.
using SpriteChangeListener = void (*)(int32_t sprite);
void Sprite_SetChangeListener(SpriteChangeListener listener);
void Sprite_NotifyChanged(int32_t sprite);

// Gives back the last slot, made for a sprite whose load failed: its sprite and name go and the next
// new slot takes its index. Any other index is left alone.
void Sprite_GiveBackSlot(int32_t index);
// Deletes the sprite and empties its slot (the index is never reused), cancelling the images still
// loading for it; false when there is none.
bool Sprite_Delete(int32_t index);

// The sprite of an index; null when the index is out of range or the slot is empty.
CSprite* Sprite_Get(int32_t index);
bool Sprite_Exists(int32_t index);
// The index of the sprite of that name; -1 when none has it.
int32_t Sprite_Find(const char* name);
// The slot's name, "<undefined>" for an empty or missing slot.
const char* Sprite_GetName(int32_t index);
// Non-empty slots.
int32_t Sprite_Count();
// Frames of the sprite; 0 for a missing sprite. A skeleton sprite reports the frames of its first
// animation (1 without skeleton data).
int32_t Sprite_GetFrameCount(int32_t index);
