/*
 * Draws the start-up image for a fixed number of frames through the vertex batch.
 * Runner_ShowSplash drives the frames and calls Splash_Show inside each one, which gets the
 * texture, places the quad with Splash_Letterbox and may sleep before the frame is finished. The
 * image bytes, the texture and the call count share one static record, so a loaded image is reused
 * until a negative step frees it. Splash_Show relies on its caller to begin, clear and finish the
 * frame.
 */
#include "core/startup/Splash.h"

#include "core/frame/TimingSleep.h"
#include "core/frame/Window.h"
#include "core/startup/RunnerSettings.h"
#include "data/files/LoadSave.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/device/MatrixTable.h"
#include "graphics/state/RenderStateManager.h"
#include "runtime/memory/MemoryManager.h"

namespace {

constexpr const char* kSplashFile = "splash.png";
constexpr int32_t kSplashFrames = 5;
constexpr int64_t kSplashWait = 500000;
constexpr uint32_t kOpaqueBlack = 0xff000000u;
constexpr uint32_t kOpaqueWhite = 0xffffffffu;
constexpr uint32_t kClearColour = 0x1;

struct SplashState {
    char* image = nullptr;  // the file's bytes until a texture takes them over
    int size = 0;
    DeviceTexture* texture = nullptr;
    bool textureTried = false;
    int32_t calls = 0;  // shows in this process; never reset, so a later start-up waits every frame
};
SplashState s_splash;

// Leaves the record ready for another load but keeps the call count. The image pointer is null
// once a texture has taken the bytes, so they are not freed here as well.
void Release() {
    MemoryManager_Free(s_splash.image);
    s_splash.image = nullptr;
    // The texture record owns the bytes it was made from and frees them with itself.
    if (s_splash.texture) GR_D3D_Delete_Texture(s_splash.texture);
    s_splash.texture = nullptr;
    s_splash.textureTried = false;
}

// The texture of the image, read and made once; null when it cannot be read or decoded.
DeviceTexture* SplashTexture() {
    if (!s_splash.textureTried) {
        if (!s_splash.image) s_splash.image = LoadSave_ReadBundleFile(kSplashFile, &s_splash.size);
        // A failed read leaves textureTried false, so the next call reads again; a failed texture
        // creation is not repeated until Release.
        if (!s_splash.image) return nullptr;
        s_splash.textureTried = true;
        TextureInfo info{};
        s_splash.texture =
            GR_D3D_Create_Texture_From_Image(reinterpret_cast<const uint8_t*>(s_splash.image), s_splash.size, &info, false);
        // Ownership moves only on success; otherwise the pointer stays set and Release frees the
        // bytes.
        if (s_splash.texture) s_splash.image = nullptr;
    }
    DeviceTexture* texture = s_splash.texture;
    const bool usable = texture && texture->format != 0 && texture->width > 0 && texture->height > 0 &&
                        GR_D3D_Texture_Decode(texture);
    return usable ? texture : nullptr;
}

void AddQuad(DeviceTexture* texture, float left, float top, float right, float bottom) {
    auto* v = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, texture, VERTEX_FORMAT_TEXTURED, 6));
    if (!v) return;
    const VertexTextured corners[4] = {
        {0, 0, kOpaqueWhite, left, top, 0},
        {1, 0, kOpaqueWhite, right, top, 0},
        {1, 1, kOpaqueWhite, right, bottom, 0},
        {0, 1, kOpaqueWhite, left, bottom, 0},
    };
    // Two triangles share the diagonal from corner 0 to corner 2 and wind the same way.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) v[i] = corners[order[i]];
}

}  // namespace

SplashBars Splash_Letterbox(float windowWidth, float windowHeight, float imageWidth, float imageHeight) {
    if (windowHeight == 0 || imageHeight == 0) return {0, 0};
    // A 1920 by 1080 window gives 1.778 and a 4:3 image 1.333, so each side bar is (1 - 0.75) / 2
    // = 0.125 of the width, or 240 pixels.
    const float window = windowWidth / windowHeight, image = imageWidth / imageHeight;
    if (window > image) return {(1 - image / window) / 2, 0};
    if (window < image) return {0, (1 - window / image) / 2};
    return {0, 0};
}

bool Splash_IsPresent() { return LoadSave_BundleFileExists(kSplashFile); }

void Splash_Show(int32_t step) {
    if (step < 0) {
        Release();
        return;
    }
    if (!Splash_IsPresent()) return;
    DeviceTexture* texture = SplashTexture();
    if (!texture) return;
    const float width = float(GR_Window_Get_Width()), height = float(GR_Window_Get_Height());
    const SplashBars bars = Splash_Letterbox(width, height, float(texture->width), float(texture->height));
    float projection[16];
    GR_Matrix_Build_Ortho(projection, width, -height, 1.0f, 32000.0f);
    GR_D3D_Set_Matrix(MATRIX_PROJECTION, projection);
    const float left = width * bars.horizontal, top = height * bars.vertical;
    AddQuad(texture, left, top, width - left, height - top);
    // The sleep comes before the caller finishes the frame, so it delays that frame. The first run
    // of five frames sleeps four times, 2 seconds in all.
    if (s_splash.calls > 0) Timing_SleepMicroseconds(kSplashWait, false);
    ++s_splash.calls;
}

void Runner_ShowSplash() {
    if (g_RunnerSettings.headless || !Splash_IsPresent()) return;
    // Read before the change, so that the earlier filtering can be put back after the last frame.
    const bool linear = GR_Get_Tex_Filter();
    GR_Set_Tex_Filter_All(true);
    for (int32_t step = 0; step < kSplashFrames; ++step) {
        GR_D3D_Start_Frame();
        GR_D3D_Clear(kOpaqueBlack, 1.0f, 0, kClearColour);
        Splash_Show(step);
        GR_D3D_Finish_Frame(true);
        Run_PumpMessages();
        GR_VertexBuilder_Flush();
    }
    GR_Set_Tex_Filter_All(linear);
    Splash_Show(-1);
}
