#pragma once

#include <cstdint>

class CFontOV;

// The least of the fonts rendered from font faces, until faces can be read: no face loads.

// A new font rendered from the named face (anti-aliasing level 3 or 0); the caller owns it. It
// is never valid.
CFontOV* Font_AddFromFace(const char* name, float size, bool bold, bool italic, int32_t first, int32_t last,
                          int32_t antialias);
