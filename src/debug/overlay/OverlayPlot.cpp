/*
 * Draws line plots and stacked bars straight onto the current ImGui window's draw list. Both kinds
 * first reserve a framed rectangle, stop there if it is scrolled out of view, then map values to
 * pixels inside a clip rectangle and lay the legend on top. Nothing is kept between calls: the
 * caller passes its points, limits and labels each frame, and they need to live only until the
 * call returns.
 */
#include "debug/overlay/OverlayPlot.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kFrameColour = 0xFF202020;
constexpr uint32_t kBorderColour = 0xFF606060;
constexpr float kLegendSwatch = 8.0f;
constexpr float kLegendGap = 6.0f;

// Corners in screen pixels. When visible is false the space has been reserved but nothing should
// be drawn.
struct PlotArea {
    ImVec2 min, max;
    bool visible;
};

// Reserves the plot's rectangle in the window and draws its frame.
PlotArea BeginArea(const char* id, float height) {
    const float width = std::max(ImGui::GetContentRegionAvail().x, 1.0f);
    const ImVec2 min = ImGui::GetCursorScreenPos();
    const ImVec2 max(min.x + width, min.y + height);
    ImGui::PushID(id);
    // Tests a rectangle starting at the cursor, so it has to come before Dummy moves the cursor
    // on. Dummy runs even when the plot is out of view, which keeps the window's scroll height
    // steady.
    const bool visible = ImGui::IsRectVisible(ImVec2(width, height));
    ImGui::Dummy(ImVec2(width, height));
    ImGui::PopID();
    if (visible) {
        ImDrawList* draw = ImGui::GetWindowDrawList();
        draw->AddRectFilled(min, max, kFrameColour);
        draw->AddRect(min, max, kBorderColour);
    }
    return {min, max, visible};
}

// The legend entries right-aligned in a row at the top of the area.
template <typename Entry>
void DrawLegend(const PlotArea& area, const std::vector<Entry>& entries) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    float x = area.max.x - kLegendGap;
    const float y = area.min.y + kLegendGap;
    // Entries are placed from the right edge leftwards, so walking backwards leaves them reading
    // in the caller's order. With the edge at 500 and a label 30 wide, the text starts at 464, its
    // swatch at 453, and the next label ends at 441.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        const float textWidth = ImGui::CalcTextSize(it->label).x;
        x -= textWidth;
        draw->AddText(ImVec2(x, y - 3.0f), 0xFFFFFFFF, it->label);
        x -= kLegendSwatch + 3.0f;
        draw->AddRectFilled(ImVec2(x, y), ImVec2(x + kLegendSwatch, y + kLegendSwatch), it->colour | 0xFF000000);
        x -= kLegendGap * 2;
    }
}

// A value's place along the axis; the axis may be empty.
float Along(double value, double from, double to, float start, float end) {
    const double span = to - from;
    const double t = span != 0 ? (value - from) / span : 0.0;
    // The position may leave the axis by at most one axis length either way, which bounds the
    // coordinates while the clip rectangle hides the excess. On an axis 0 to 10 over pixels 100 to
    // 300, 5 gives 200 and 1000 gives 500. An empty axis gives start.
    return start + float(std::clamp(t, -1.0, 2.0)) * (end - start);
}

}  // namespace

// Halves the alpha byte and keeps the rest: 0xFF60FF60 becomes 0x7F60FF60.
uint32_t OverlayPlot_FillColour(uint32_t colour) { return (colour & 0x00FFFFFF) | (((colour >> 24) / 2) << 24); }

void OverlayPlot_Series(const char* id, float height, const PlotLimits& limits, const std::vector<PlotSeries>& series) {
    const PlotArea area = BeginArea(id, height);
    if (!area.visible) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(area.min, area.max, true);
    const auto toScreen = [&](const ImVec2& p) {
        // The y axis runs from the area's bottom to its top, because screen y grows downwards.
        return ImVec2(Along(p.x, limits.xMin, limits.xMax, area.min.x, area.max.x),
                      Along(p.y, limits.yMin, limits.yMax, area.max.y, area.min.y));
    };
    const float baseline = Along(0.0, limits.yMin, limits.yMax, area.max.y, area.min.y);
    for (const PlotSeries& s : series) {
        // One point makes no line, and a count of 0 must not reach the modulo below.
        if (s.count < 2) continue;
        // Unrolls the ring: with count 5 and offset 3, points 0, 1, 2 are entries 3, 4, 0.
        const auto at = [&](int32_t i) { return toScreen(s.points[(s.offset + i) % s.count]); };
        if (s.shaded) {
            const uint32_t fill = OverlayPlot_FillColour(s.colour);
            for (int32_t i = 1; i < s.count; ++i) {
                const ImVec2 a = at(i - 1), b = at(i);
                const ImVec2 quad[4] = {ImVec2(a.x, baseline), a, b, ImVec2(b.x, baseline)};
                draw->AddConvexPolyFilled(quad, 4, fill);
            }
        }
        // The line follows the series' own fill, so its edge stays at full colour.
        for (int32_t i = 1; i < s.count; ++i) draw->AddLine(at(i - 1), at(i), s.colour);
    }
    draw->PopClipRect();
    DrawLegend(area, series);
}

void OverlayPlot_StackedBar(const char* id, float height, double xMax, const std::vector<BarSegment>& segments) {
    const PlotArea area = BeginArea(id, height);
    if (!area.visible) return;
    ImDrawList* draw = ImGui::GetWindowDrawList();
    draw->PushClipRect(area.min, area.max, true);
    // The bar takes the middle half of the area: a height of 50 leaves 12.5 above and below.
    const float top = area.min.y + height * 0.25f, bottom = area.max.y - height * 0.25f;
    double start = 0;
    for (const BarSegment& segment : segments) {
        // A negative value counts as 0, so a segment never runs back over the one before it.
        const double end = start + std::max(segment.value, 0.0);
        const float x0 = Along(start, 0, xMax, area.min.x, area.max.x), x1 = Along(end, 0, xMax, area.min.x, area.max.x);
        draw->AddRectFilled(ImVec2(x0, top), ImVec2(x1, bottom), OverlayPlot_FillColour(segment.colour));
        draw->AddRect(ImVec2(x0, top), ImVec2(x1, bottom), segment.colour);
        start = end;
    }
    draw->PopClipRect();
    DrawLegend(area, segments);
}
