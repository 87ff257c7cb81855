#include "BenchDisplay.h"
#include "BenchSupport.h"

#include "graphics/bitmaps/EmbeddedImageTable.h"
#include "graphics/bitmaps/EmbeddedImages.h"
#include "graphics/device/Display.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/fonts/Font.h"
#include "graphics/text/StringList.h"
#include "graphics/text/TextDraw.h"
#include "runtime/values/UTF8.h"

#include <string>

// Text against what it is made of: draw_text of a 1,000-character paragraph a frame against 1,000
// page-entry draws a frame, and string_width of a 200-character line against decoding that line
// from UTF-8.

namespace {

constexpr int32_t kWidth = 320, kHeight = 180;

bool Started() {
    static const bool started = [] {
        if (!Bench_StartDisplay(kWidth, kHeight)) return false;
        EmbeddedImages_Set(g_EmbeddedImageTable, g_EmbeddedImageTableSize);
        return GR_Text_Make_Default_Font() != nullptr;
    }();
    return started;
}

// Words of two to nine letters, n characters in all.
std::string Words(size_t n) {
    std::string text;
    for (size_t i = 0; text.size() < n; ++i) {
        if (!text.empty()) text += ' ';
        text.append(2 + i % 8, char('a' + i % 26));
    }
    text.resize(n);
    return text;
}

void BM_DrawTextParagraph(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    const std::string paragraph = Words(1000);
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        GR_Text_Draw(0, 0, paragraph.c_str(), -1, kWidth);
        GR_D3D_Finish_Frame(false);
    }
}
BENCHMARK(BM_DrawTextParagraph)->Unit(benchmark::kMicrosecond);

// A glyph-sized rectangle of the default font's page, drawn as often as the paragraph has
// characters.
void BM_PageEntryDraws(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    TexturePageEntry entry = TexturePageEntry_Read(GR_Text_Make_Default_Font()->pageEntry);
    entry.width = entry.cropWidth = entry.originalWidth = 8;
    entry.height = entry.cropHeight = entry.originalHeight = 15;
    for (auto _ : state) {
        GR_D3D_Start_Frame();
        for (int32_t i = 0; i < 1000; ++i) GR_PageEntry_Draw(&entry, float(i % kWidth), float(i / kWidth * 10));
        GR_D3D_Finish_Frame(false);
    }
}
BENCHMARK(BM_PageEntryDraws)->Unit(benchmark::kMicrosecond);

void BM_StringWidth(benchmark::State& state) {
    if (!Started()) return state.SkipWithError("no display device");
    const std::string line = Words(200);
    for (auto _ : state) benchmark::DoNotOptimize(GR_Text_Width(line.c_str(), -1));
}
BENCHMARK(BM_StringWidth);

void BM_DecodeLine(benchmark::State& state) {
    const std::string line = Words(200);
    TStringList list;
    for (auto _ : state) benchmark::DoNotOptimize(list.Decode(line.c_str()));
}
BENCHMARK(BM_DecodeLine);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench_RatioReporter reporter({
        {"draw_text of 1,000 characters / 1,000 page-entry draws", "BM_DrawTextParagraph", "BM_PageEntryDraws"},
        {"string_width of 200 characters / decoding them", "BM_StringWidth", "BM_DecodeLine"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
