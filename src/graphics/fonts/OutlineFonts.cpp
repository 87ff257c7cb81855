/*
 * Holds the one FreeType library and its SDF spread, turns SDF drawing on and off around text, and
 * resolves system font names to file bytes. Font_FreeTypeSetUp has to succeed before a spread can
 * be sent, and Font_FindSDFShader has to find the shader before Font_BeginSDF can use it.
 * Font_BeginSDF saves the sampler filters that Font_EndSDF puts back, so the calls go in pairs.
 */
#include "graphics/fonts/OutlineFonts.h"

#include "data/files/LoadSave.h"
#include "graphics/fonts/Font.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/state/RenderStateManager.h"
#include "platform/files/SystemFonts.h"
#include "runtime/diagnostics/Console.h"

#include <cstring>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MODULE_H

namespace {

constexpr const char* kSDFShaderName = "__tv_sdf_shader";
// The filter sampler states (minification, magnification) and their linear value.
constexpr int32_t kMinFilter = 0, kMagFilter = 1;
constexpr uint32_t kLinear = 1;
// The longest system font name looked for.
constexpr size_t kMaxSystemFontName = 2048;

FT_Library s_library = nullptr;
int32_t s_spread = kDefaultSDFSpread;  // FreeType's default, then the last one sent
Shader* s_sdfShader = nullptr;
// While the SDF shader draws: the sampler filters it replaced, on its base-texture stage.
bool s_sdfShaderOn = false;
int32_t s_sdfStage = 0;
uint32_t s_savedFilters[2] = {};

// The system font file the name stands for: the name itself, else the name with ".ttf".
std::string SystemFontPath(const char* name) {
    // The length is checked before ".ttf" is added, so the second name tried can reach 2052
    // characters. An empty path means not found.
    if (!name || std::strlen(name) > kMaxSystemFontName) return std::string();
    std::string path = platform::SystemFonts_Find(name);
    if (path.empty()) path = platform::SystemFonts_Find((std::string(name) + ".ttf").c_str());
    return path;
}

}  // namespace

void Font_FreeTypeSetUp() {
    if (s_library) return;
    if (const FT_Error error = FT_Init_FreeType(&s_library)) {
        g_DebugConsole->Output("Error while initialising FreeType %d\n", error);
        // Null lets a later call try again and makes Font_BeginSDF skip the spread.
        s_library = nullptr;
        return;
    }
    FT_Int spread = 0;
    // If this fails, the library stays usable and s_spread keeps the value it had.
    if (const FT_Error error = FT_Property_Get(s_library, "bsdf", "spread", &spread)) {
        g_DebugConsole->Output("Couldn't get SDF spread value from FreeType %d\n", error);
        return;
    }
    s_spread = spread;
}

void Font_FreeTypeRelease() {
    if (s_library) FT_Done_FreeType(s_library);
    s_library = nullptr;
}

FT_LibraryRec_* Font_FreeTypeLibrary() { return s_library; }

int32_t Font_DefaultSDFSpread() { return s_spread; }

void Font_FindSDFShader() { s_sdfShader = Shader_Get(Shader_Find(kSDFShaderName)); }

void Font_BeginSDF(const CFontOV* font) {
    // The spread belongs to the whole library, not to a font, so it is sent only when this font's
    // differs from the last one.
    if (font->IsFreeType() && font->sdfSpread != s_spread && s_library) {
        const FT_Int spread = font->sdfSpread;
        if (FT_Property_Set(s_library, "bsdf", "spread", &spread) != 0) {
            g_DebugConsole->Output("Could not set spread value of %d for SDF rendering of font %s\n", font->sdfSpread,
                                   font->fontName ? font->fontName : "unknown");
        } else {
            // Updated only on success, so after a failure the next call with this font tries
            // again.
            s_spread = font->sdfSpread;
        }
    }
    // Returning here leaves s_sdfShaderOn as it was: a caller's own shader survives Font_EndSDF,
    // and a repeated begin cannot save the linear filters as the originals.
    if (g_ShaderState.current || !s_sdfShader || s_sdfShaderOn) return;
    Shader_SetPending(s_sdfShader);
    Shader_Apply();
    // Kept so that Font_EndSDF restores the same stage even if s_sdfShader has changed by then.
    s_sdfStage = s_sdfShader->baseTextureStage;
    s_savedFilters[0] = g_RenderStates.GetSamplerState(s_sdfStage, kMinFilter);
    s_savedFilters[1] = g_RenderStates.GetSamplerState(s_sdfStage, kMagFilter);
    g_RenderStates.SetSamplerState(s_sdfStage, kMinFilter, kLinear);
    g_RenderStates.SetSamplerState(s_sdfStage, kMagFilter, kLinear);
    s_sdfShaderOn = true;
}

void Font_EndSDF() {
    if (!s_sdfShaderOn) return;
    Shader_SetPending(nullptr);
    Shader_Apply();
    g_RenderStates.SetSamplerState(s_sdfStage, kMinFilter, s_savedFilters[0]);
    g_RenderStates.SetSamplerState(s_sdfStage, kMagFilter, s_savedFilters[1]);
    s_sdfShaderOn = false;
}

bool SystemFont_Exists(const char* name) { return !SystemFontPath(name).empty(); }

uint8_t* SystemFont_Read(const char* name, int32_t* size) {
    const std::string path = SystemFontPath(name);
    if (path.empty()) return nullptr;
    int read = 0;
    auto* bytes = reinterpret_cast<uint8_t*>(LoadSave_ReadFile(path.c_str(), &read));
    // On failure *size is left untouched, so callers must test the returned pointer first.
    if (bytes) *size = read;
    return bytes;
}
