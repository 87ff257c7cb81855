#pragma once

#include <imgui.h>

#include <cstdint>
#include <vector>

// The overlay's small plotter on ImGui's draw lists: a framed plot of fixed axis limits holding
// line series and series shaded down to 0, and a horizontal stacked bar, each with its legend laid
// out horizontally at the top right. Filled parts are drawn at half alpha. Colours are ImGui's
// (0xAABBGGRR).

// A series of (x, y) points read from a ring: point i is points[(offset + i) % count].
struct PlotSeries {
    const char* label;
    const ImVec2* points;
    int32_t count;
    int32_t offset;
    uint32_t colour;
    bool shaded;  // filled from y = 0 up to the line
};

struct PlotLimits {
    double xMin, xMax, yMin, yMax;
};

// Draws the plot over the full width available and the given height, in series order.
void OverlayPlot_Series(const char* id, float height, const PlotLimits& limits, const std::vector<PlotSeries>& series);

// One bar of segments laid end to end from 0, over x from 0 to xMax.
struct BarSegment {
    const char* label;
    double value;
    uint32_t colour;
};
void OverlayPlot_StackedBar(const char* id, float height, double xMax, const std::vector<BarSegment>& segments);

// The colour at half alpha that filled parts are drawn with.
uint32_t OverlayPlot_FillColour(uint32_t colour);
