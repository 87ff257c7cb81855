#pragma once

#include <cstdint>

class CFontOV;
struct FT_LibraryRec_;

// The module state of outline fonts: the FreeType library, the SDF spread last given to its
// distance-field renderer, and the shader that SDF text draws with. Main thread only.

// The spreads FreeType's distance-field renderer accepts.
inline constexpr int32_t FONT_SDF_SPREAD_MIN = 2;
inline constexpr int32_t FONT_SDF_SPREAD_MAX = 32;

// Sets FreeType up on first use and reads its default SDF spread; later calls keep the library.
void Font_FreeTypeSetUp();
// Releases the library after every outline font has gone (shutdown).
void Font_FreeTypeRelease();
// The library, null when it could not be set up.
FT_LibraryRec_* Font_FreeTypeLibrary();
// The spread new outline fonts start with: FreeType's own, later the last one sent to it.
int32_t Font_DefaultSDFSpread();

// Finds "__tv_sdf_shader" among the game's shaders (after the data file's last chunk); forgets it
// when there is none.
void Font_FindSDFShader();
// Around the glyphs of one line of an SDF font: gives FreeType the font's spread and, unless a
// shader is already in force, draws with the SDF shader and linear filtering until Font_EndSDF.
void Font_BeginSDF(const CFontOV* font);
void Font_EndSDF();

// The system font file of a bare name, or of the name with ".ttf": whether it exists, and its bytes
// in a new memory-manager block (null when it cannot be read). Names longer than 2048 bytes are
// refused.
bool SystemFont_Exists(const char* name);
uint8_t* SystemFont_Read(const char* name, int32_t* size);
