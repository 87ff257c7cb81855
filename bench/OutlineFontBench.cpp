#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "graphics/device/Display.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/fonts/Font.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "sprites/NineSliceData.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <cstring>
#include <vector>

// Outline text and tiled nine-slices against their simpler neighbours: 1,000 glyphs a frame from a
// warm glyph cache of DejaVu Sans at 24 pixels against the same text in a sprite font, and a tiled
// nine-slice replayed from its cache against the same nine-slice built again at every draw.

namespace {

constexpr int32_t kWidth = 640, kHeight = 360;
constexpr int32_t kFirst = 32, kLast = 126;
constexpr int32_t kGlyphSide = 16;

// The sprite of the sprite font: one 16 x 16 frame per printable ASCII character on one page; and a
// 32 x 32 nine-slice sprite with borders of 8, its edges mirrored and its centre repeated.
struct Scene {
    int32_t outline = -1, spriteFont = -1;
    CSprite* sliced = nullptr;
    std::vector<uint8_t> records;
};

int32_t FrameSprite(Scene& s, int32_t frames, int32_t side, int32_t texture) {
    const int32_t index = Sprite_AddEmpty();
    CSprite* sprite = Sprite_Get(index);
    sprite->width = sprite->height = side;
    sprite->frameCount = frames;
    for (int32_t f = 0; f < frames; ++f) {
        const TexturePageEntry entry{int16_t(f % 16 * side), int16_t(f / 16 * side), int16_t(side), int16_t(side), 0, 0,
                                     int16_t(side), int16_t(side), int16_t(side), int16_t(side), int16_t(texture)};
        std::memcpy(&s.records[size_t(f) * TEXTURE_PAGE_ENTRY_BYTES], &entry, sizeof entry);
    }
    for (int32_t f = 0; f < frames; ++f) sprite->pageEntries.push_back(&s.records[size_t(f) * TEXTURE_PAGE_ENTRY_BYTES]);
    sprite->ComputeMaxRadius();
    return index;
}

Scene* TheScene() {
    static Scene* scene = [] {
        if (!Bench_StartDisplay(kWidth, kHeight)) return static_cast<Scene*>(nullptr);
        auto* s = new Scene;
        Font_Reset();
        s->outline = Font_AddFromFile("DejaVuSans", 24, false, false, kFirst, kLast, 3);
        if (s->outline < 0) return static_cast<Scene*>(nullptr);
        Sprite_Init();
        // Every page entry record at once: the sprites keep pointers into them.
        const int32_t frames = kLast - kFirst + 1;
        s->records.resize(size_t(frames + 1) * TEXTURE_PAGE_ENTRY_BYTES);
        const int32_t glyphs = GR_Texture_Create_Empty(256, 128, false, false, SURFACE_RGBA8);
        s->spriteFont = Font_AddSprite(FrameSprite(*s, frames, kGlyphSide, glyphs), kFirst, true, 1);
        const int32_t frame = GR_Texture_Create_Empty(32, 32, false, false, SURFACE_RGBA8);
        s->sliced = Sprite_Get(Sprite_AddEmpty());
        s->sliced->width = s->sliced->height = 32;
        s->sliced->frameCount = 1;
        const TexturePageEntry entry{0, 0, 32, 32, 0, 0, 32, 32, 32, 32, int16_t(frame)};
        uint8_t* record = &s->records[size_t(frames) * TEXTURE_PAGE_ENTRY_BYTES];
        std::memcpy(record, &entry, sizeof entry);
        s->sliced->pageEntries.push_back(record);
        auto* slices = new CNineSliceData();
        slices->left = slices->top = slices->right = slices->bottom = 8;
        slices->enabled = true;
        for (int32_t& mode : slices->tilemode) mode = NINESLICE_MIRROR;
        slices->tilemode[4] = NINESLICE_REPEAT;
        s->sliced->SetNineSliceData(slices);
        GR_D3D_Start_Frame();
        GR_D3D_Finish_Frame(true);
        return s;
    }();
    return scene;
}

// 1,000 characters of printable ASCII as code points, zero-terminated.
std::vector<int32_t> Paragraph() {
    std::vector<int32_t> text;
    for (int32_t i = 0; i < 1000; ++i) text.push_back(kFirst + 1 + i * 7 % (kLast - kFirst));
    text.push_back(0);
    return text;
}

// Lines of 50 characters down the window, inside one frame that the device finishes untimed.
void DrawParagraph(benchmark::State& state, int32_t font) {
    const Scene* scene = TheScene();
    if (!scene) return state.SkipWithError("no display device or no DejaVu Sans");
    const CFontOV* f = Font_Get(font);
    std::vector<int32_t> text = Paragraph();
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        for (int32_t line = 0; line < 20; ++line) {
            const int32_t saved = text[size_t(line + 1) * 50];
            text[size_t(line + 1) * 50] = 0;
            f->Draw(0, float(line * 17), &text[size_t(line) * 50], 0xffffff, 1);
            text[size_t(line + 1) * 50] = saved;
        }
        GR_D3D_Finish_Frame(false);
        state.PauseTiming();
        Bench_FinishDevice();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_OutlineGlyphsWarmCache(benchmark::State& state) { DrawParagraph(state, TheScene() ? TheScene()->outline : -1); }
BENCHMARK(BM_OutlineGlyphsWarmCache)->Unit(benchmark::kMicrosecond);

void BM_SpriteFontGlyphs(benchmark::State& state) { DrawParagraph(state, TheScene() ? TheScene()->spriteFont : -1); }
BENCHMARK(BM_SpriteFontGlyphs)->Unit(benchmark::kMicrosecond);

// 100 draws of a 300 x 200 tiled nine-slice a frame, with or without its cache.
void DrawNineSlices(benchmark::State& state, bool rebuild) {
    Scene* scene = TheScene();
    if (!scene) return state.SkipWithError("no display device or no DejaVu Sans");
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        for (int32_t i = 0; i < 100; ++i) {
            if (rebuild) scene->sliced->nineSlice->changed = true;
            scene->sliced->DrawStretched(0, float(i % 10 * 30), float(i / 10 * 15), 300, 200, 0xffffff, 1);
        }
        GR_D3D_Finish_Frame(false);
        state.PauseTiming();
        Bench_FinishDevice();
        state.ResumeTiming();
    }
}

void BM_NineSliceReplayed(benchmark::State& state) { DrawNineSlices(state, false); }
BENCHMARK(BM_NineSliceReplayed)->Unit(benchmark::kMicrosecond);

void BM_NineSliceRebuilt(benchmark::State& state) { DrawNineSlices(state, true); }
BENCHMARK(BM_NineSliceRebuilt)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"1,000 outline glyphs from a warm cache / the same in a sprite font", "BM_OutlineGlyphsWarmCache",
         "BM_SpriteFontGlyphs"},
        {"a tiled nine-slice replayed from its cache / rebuilt at every draw", "BM_NineSliceReplayed",
         "BM_NineSliceRebuilt"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
