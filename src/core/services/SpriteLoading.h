#pragma once

#include <cstdint>

class HTTP_REQ_CONTEXT;

class CSprite;
class TBitmap;

// The sprite loader behind the sprite builtins: sprites read from image files and URLs, at once or
// in the background, copied, merged and made from bitmaps.

// A new sprite from a GIF, PNG or JPEG strip in the save area or the game's folder: its index, or
// -1 with the new slot given back. A URL gets the new sprite's index at once; the sprite stays empty
// until the download completes with the image-loaded event.
int32_t Sprite_Add(const char* name, int32_t frames, bool precise, bool removeBackground, bool smooth,
                   int32_t xOrigin, int32_t yOrigin);
// A new sprite loaded in the background through the texture load manager: its index at once, the
// sprite empty until the image-loaded event with "status" 0. A load that cannot start answers -1,
// gives the slot back and posts the event at once: "status" -3 for a name found in neither the
// save area nor the game's folder, -4 otherwise.
int32_t Sprite_AddExt(const char* name, int32_t frames, int32_t xOrigin, int32_t yOrigin, bool prefetch);
// Loads a file into an existing sprite; false when it cannot be loaded, and for a URL, whose
// download refills the sprite later.
bool Sprite_Replace(int32_t index, const char* name, int32_t frames, bool precise, bool removeBackground,
                    bool smooth, int32_t xOrigin, int32_t yOrigin);
// A new sprite named "__newsprite<index>" copying the sprite; frames it draws from pages it does
// not keep are read back into bitmaps of its own. -1 when the sprite does not exist.
int32_t Sprite_Duplicate(int32_t index);
// The destination becomes a copy of the source, keeping its index and name; false when either
// does not exist.
bool Sprite_Assign(int32_t destination, int32_t source);
// Appends the source's frames to the destination.
void Sprite_AddFromSprite(CSprite* destination, const CSprite* source);
// The bitmap as a new frame; the first frame sets the sprite's size.
void Sprite_AddBitmapFrame(CSprite* sprite, TBitmap* bitmap, bool removeBackground, bool smooth);
// The bitmap as the sprite's single frame: precise collisions clipped to the image, automatic box.
void Sprite_SetFromBitmap(CSprite* sprite, TBitmap* bitmap, bool removeBackground, bool smooth, int32_t xOrigin,
                          int32_t yOrigin);
// Each destination frame takes its alpha from a source frame; both must keep their frame bitmaps.
void Sprite_SetAlphaFromSprite(CSprite* destination, const CSprite* source);
// For extensions: a new empty sprite (its index through index) and the record that a download of
// its image carries: frame count, origin and the flags precise 1, remove background 2, smooth 4.
// The record is freed with Sprite_DeleteHttpRequest.
void* Sprite_CreateForExtension(int32_t* index, int32_t xOrigin, int32_t yOrigin, int32_t frames, int32_t flags);
void Sprite_DeleteHttpRequest(void* record);
// The process and clean-up steps of an image download started with such a record as user data:
// the image-loaded event (60) with "filename", "id", "http_status" and "status", the sprite
// filled from the bytes of a 200 answer.
int32_t Sprite_ImageLoadedProcess(HTTP_REQ_CONTEXT* response, void* record, int32_t* mapId);
void Sprite_ImageLoadedCleanup(HTTP_REQ_CONTEXT* response);
