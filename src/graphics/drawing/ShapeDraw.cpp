/*
 * Turns points, lines, rectangles, rounded rectangles, triangles, ellipses, buttons and health
 * bars into coloured vertices. The public functions settle the colour words, from the current draw
 * colour or from script colours with the draw alpha, and pass them to a shared helper, which
 * places the corners, applies the primitive offset and writes into space taken from the vertex
 * builder. Nothing is sent to the device at that point: shapes collect there in call order, and a
 * clear flushes them first. Circles and round corners read the cosine and sine tables of the draw
 * state, so they follow its precision.
 */
#include "graphics/drawing/ShapeDraw.h"

#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/drawing/Colour.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Untextured shapes draw with the white texture, so any texture coordinate is right.
VertexColour* Colour16(int32_t kind, int32_t count) {
    // Returns room for `count` vertices in the builder, which the caller then has to fill
    // completely.
    return reinterpret_cast<VertexColour*>(GR_VertexBuilder_Alloc(kind, GR_White_Texture(), VERTEX_FORMAT_COLOUR, count));
}
VertexTextured* Textured24(int32_t kind, int32_t count) {
    return reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(kind, GR_White_Texture(), VERTEX_FORMAT_TEXTURED, count));
}
VertexColour At16(float x, float y, uint32_t colour) { return {x, y, GR_Depth, colour}; }
// The textured layout puts the colour ahead of the position, the reverse of At16, so the two
// initialisers can't be exchanged.
VertexTextured At24(float x, float y, uint32_t colour) { return {0, 0, colour, x, y, GR_Depth}; }

float OffsetX() { return g_DrawState.PrimitiveOffset[0]; }
float OffsetY() { return g_DrawState.PrimitiveOffset[1]; }

// The finite test matters because the floor of infinity equals infinity, which would otherwise
// count as whole.
bool IsWhole(float x) { return std::isfinite(x) && std::floor(x) == x; }

void Line(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2) {
    VertexColour* v = Colour16(PRIMITIVE_LINE_LIST, 2);
    v[0] = At16(x1 + OffsetX(), y1 + OffsetY(), c1);
    v[1] = At16(x2 + OffsetX(), y2 + OffsetY(), c2);
}

void WideLine(float x1, float y1, float x2, float y2, float width, uint32_t c1, uint32_t c2) {
    const float length = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
    // A line without length has no direction to widen along, and the division below would be by
    // zero, so nothing is drawn.
    if (!(length != 0.0f)) return;
    x1 += OffsetX(), x2 += OffsetX(), y1 += OffsetY(), y2 += OffsetY();
    const float half = width * 0.5f;
    // (px, py) is half the width laid along the line; turned a quarter it gives the step to each
    // side. From (0, 0) to (10, 0) with width 4 it is (2, 0), so before the offset the corners are
    // (0, 2), (10, 2), (10, -2) and (0, -2).
    const float px = (x2 - x1) * half / length, py = (y2 - y1) * half / length;
    VertexColour* v = Colour16(PRIMITIVE_TRIANGLE_FAN, 4);
    v[0] = At16(x1 - py, y1 + px, c1);
    v[1] = At16(x2 - py, y2 + px, c2);
    v[2] = At16(x2 + py, y2 - px, c2);
    v[3] = At16(x1 + py, y1 - px, c1);
}

void RectangleWords(float x1, float y1, float x2, float y2, const uint32_t (&c)[4], bool outline) {
    // The offset is added to the second corner alone, and before the corners are put in order.
    // With an offset of 1, (10, 10) to (20, 20) spans 10 to 21, and the whole edge then moves on
    // to 21.01.
    x2 += OffsetX();
    y2 += OffsetY();
    // Five vertices serve both forms: the repeated first corner closes the line strip, and in the
    // fan it adds only a triangle without area.
    VertexTextured* v = Textured24(outline ? PRIMITIVE_LINE_STRIP : PRIMITIVE_TRIANGLE_FAN, 5);
    // Only coordinates are swapped, so the colours stay with places on screen: c[0] is at the top
    // left whichever way round the corners were given.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    // A whole right or bottom edge would leave its last pixel column or row out.
    if (IsWhole(x2)) x2 += 0.01f;
    if (IsWhole(y2)) y2 += 0.01f;
    // The corners are built apart from the builder's memory because they are copied twice for an
    // outline.
    const VertexTextured corners[4] = {At24(x1, y1, c[0]), At24(x2, y1, c[1]), At24(x2, y2, c[2]), At24(x1, y2, c[3])};
    std::copy_n(corners, 4, v);
    v[4] = corners[0];
    // A line strip can miss its corner pixels; points set them.
    if (outline) std::copy_n(corners, 4, Textured24(PRIMITIVE_POINT_LIST, 4));
}

void Triangle(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t c1, uint32_t c2, uint32_t c3,
              bool outline) {
    // All three corners move by the offset, so the triangle keeps its exact size, unlike the
    // rectangle.
    const float ox = OffsetX(), oy = OffsetY();
    const VertexTextured corners[3] = {At24(x1 + ox, y1 + oy, c1), At24(x2 + ox, y2 + oy, c2), At24(x3 + ox, y3 + oy, c3)};
    if (outline) {
        // A strip needs the first corner again as a fourth vertex to draw the third side.
        VertexTextured* v = Textured24(PRIMITIVE_LINE_STRIP, 4);
        std::copy_n(corners, 3, v);
        v[3] = corners[0];
    } else {
        std::copy_n(corners, 3, Textured24(PRIMITIVE_TRIANGLE_LIST, 3));
    }
}

void Rectangle(float x1, float y1, float x2, float y2, int32_t colour, bool outline) {
    // The top byte of `colour` is replaced by the draw alpha, so a finished colour word may be
    // passed in as well; GR_Draw_Button does so.
    const uint32_t word = GR_Draw_Colour_Word(colour);
    RectangleWords(x1, y1, x2, y2, {word, word, word, word}, outline);
}

// The rounded rectangle's preparation: ordered corners with whole right and bottom edges moved in.
void RoundrectWords(float x1, float y1, float x2, float y2, float radiusX, float radiusY, uint32_t centre,
                    uint32_t edge, bool outline) {
    // The edges are nudged before the offset, which GR_Draw_Roundrect_Core adds to both corners;
    // adding it here too would shift the shape twice.
    const float left = std::min(x1, x2), top = std::min(y1, y2);
    float right = std::max(x1, x2), bottom = std::max(y1, y2);
    if (IsWhole(right)) right += 0.01f;
    if (IsWhole(bottom)) bottom += 0.01f;
    GR_Draw_Roundrect_Core(left, top, right, bottom, radiusX, radiusY, centre, edge, outline);
}

}  // namespace

namespace {

// A point whose offset place is a whole row lies on the boundary between two rows, which the
// display device (drawing with rows flipped) resolves to the lower one; a hundredth of a pixel up
// keeps it on the row it names.
void Point(float x, float y, uint32_t colour) {
    // The test is on the offset position, so the offset has to come first: y = 5 with an offset of
    // 1 becomes 6 and is drawn at 5.99.
    y += OffsetY();
    if (IsWhole(y)) y -= 0.01f;
    Colour16(PRIMITIVE_POINT_LIST, 1)[0] = At16(x + OffsetX(), y, colour);
}

}  // namespace

void GR_Draw_Point(float x, float y) { Point(x, y, GR_Draw_Get_Colour()); }

void GR_Draw_Point_Colour(float x, float y, int32_t colour) { Point(x, y, GR_Draw_Colour_Word(colour)); }

void GR_Draw_Line(float x1, float y1, float x2, float y2) {
    Line(x1, y1, x2, y2, GR_Draw_Get_Colour(), GR_Draw_Get_Colour());
}

void GR_Draw_Line_Colour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2) {
    Line(x1, y1, x2, y2, GR_Draw_Colour_Word(colour1), GR_Draw_Colour_Word(colour2));
}

void GR_Draw_Line_Width(float x1, float y1, float x2, float y2, float width) {
    WideLine(x1, y1, x2, y2, width, GR_Draw_Get_Colour(), GR_Draw_Get_Colour());
}

void GR_Draw_Line_Width_Colour(float x1, float y1, float x2, float y2, float width, int32_t colour1, int32_t colour2) {
    WideLine(x1, y1, x2, y2, width, GR_Draw_Colour_Word(colour1), GR_Draw_Colour_Word(colour2));
}

void GR_Draw_Arrow(float x1, float y1, float x2, float y2, float size) {
    const float dx = x2 - x1, dy = y2 - y1;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Guards the division by the length below; an arrow without length draws neither shaft nor
    // head.
    if (!(length != 0.0f)) return;
    // The head is never longer than the shaft, so a large size can't push its base behind the
    // start point.
    const float s = std::min(length, size);
    // (hx, hy) is the head's length laid along the line, and a third of it turned sideways gives
    // the half width. From (0, 0) to (30, 0) with size 9, the head is (21, 3), (30, 0), (21, -3)
    // before the offset.
    const float hx = dx * s / length, hy = dy * s / length;
    const uint32_t c = GR_Draw_Get_Colour();
    // Line adds the offset itself and so gets the raw points; the head's vertices add it on their
    // own.
    Line(x1, y1, x2, y2, c, c);
    const float ox = OffsetX(), oy = OffsetY();
    VertexTextured* v = Textured24(PRIMITIVE_TRIANGLE_LIST, 3);
    v[0] = At24(x2 - hx - hy / 3 + ox, y2 - hy + hx / 3 + oy, c);
    v[1] = At24(x2 + ox, y2 + oy, c);
    v[2] = At24(x2 - hx + hy / 3 + ox, y2 - hy - hx / 3 + oy, c);
}

void GR_Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline) {
    const uint32_t c = GR_Draw_Get_Colour();
    RectangleWords(x1, y1, x2, y2, {c, c, c, c}, outline);
}

void GR_Draw_Rectangle_Colour(float x1, float y1, float x2, float y2, int32_t colour1, int32_t colour2,
                              int32_t colour3, int32_t colour4, bool outline) {
    RectangleWords(x1, y1, x2, y2,
                   {GR_Draw_Colour_Word(colour1), GR_Draw_Colour_Word(colour2), GR_Draw_Colour_Word(colour3),
                    GR_Draw_Colour_Word(colour4)},
                   outline);
}

void GR_Draw_Roundrect(float x1, float y1, float x2, float y2, float radiusX, float radiusY, bool outline) {
    RoundrectWords(x1, y1, x2, y2, radiusX, radiusY, GR_Draw_Get_Colour(), GR_Draw_Get_Colour(), outline);
}

void GR_Draw_Roundrect_Colour(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                              int32_t centreColour, int32_t edgeColour, bool outline) {
    RoundrectWords(x1, y1, x2, y2, radiusX, radiusY, GR_Draw_Colour_Word(centreColour), GR_Draw_Colour_Word(edgeColour),
                   outline);
}

void GR_Draw_Roundrect_Core(float x1, float y1, float x2, float y2, float radiusX, float radiusY,
                            uint32_t centreColour, uint32_t edgeColour, bool outline) {
    // Colours arrive here as finished words and are used unchanged.
    x1 += OffsetX(), x2 += OffsetX(), y1 += OffsetY(), y2 += OffsetY();
    const float w = std::fabs(x2 - x1), h = std::fabs(y2 - y1);
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    // The radii act as the full width and height of the corner ellipse, as the arcs below halve
    // them. Capping them at the box size keeps hx and hy from going negative: for a width of 100
    // and radiusX 10, the curve reaches 5 in and its centres lie 45 from the middle.
    const float crx = std::min(w, radiusX), cry = std::min(h, radiusY);
    const float hx = w / 2 - crx / 2, hy = h / 2 - cry / 2;
    const int32_t n = g_DrawState.circlePrecision;
    // One centre, four arcs of n / 4 + 1 points and one closing point make n + 6: for n = 24 that
    // is 1 + 28 + 1 = 30. The sum holds only because the precision is a multiple of 4.
    VertexTextured* v = Textured24(outline ? PRIMITIVE_LINE_STRIP : PRIMITIVE_TRIANGLE_FAN, n + 6);
    v[0] = At24(cx, cy, centreColour);
    // One arc per corner, each with both its end angles; the straight edges join them.
    const float corners[4][2] = {{cx + hx, cy + hy}, {cx - hx, cy + hy}, {cx - hx, cy - hy}, {cx + hx, cy - hy}};
    int32_t out = 1;
    for (int arc = 0; arc < 4; ++arc) {
        // Both ends are included, so neighbouring arcs share an angle but not a centre. The last
        // arc reaches index n, which is why the tables have an entry past n - 1. Arc 0 is the
        // bottom right corner, as y grows downwards.
        for (int32_t i = arc * n / 4; i <= (arc + 1) * n / 4; ++i) {
            v[out++] = At24(crx * g_DrawState.cosTable[i] * 0.5f + corners[arc][0],
                            cry * g_DrawState.sinTable[i] * 0.5f + corners[arc][1], edgeColour);
        }
    }
    // `out` has reached the last slot, and repeating the first edge point there closes the shape.
    v[out] = v[1];
    // As a strip, the outline would otherwise start with a stroke from the centre to the edge;
    // this makes that stroke zero long.
    if (outline) v[0] = v[1];
}

void GR_Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline) {
    const uint32_t c = GR_Draw_Get_Colour();
    Triangle(x1, y1, x2, y2, x3, y3, c, c, c, outline);
}

void GR_Draw_Triangle_Colour(float x1, float y1, float x2, float y2, float x3, float y3, int32_t colour1,
                             int32_t colour2, int32_t colour3, bool outline) {
    Triangle(x1, y1, x2, y2, x3, y3, GR_Draw_Colour_Word(colour1), GR_Draw_Colour_Word(colour2),
             GR_Draw_Colour_Word(colour3), outline);
}

void GR_Draw_Ellipse_Core(float x1, float y1, float x2, float y2, uint32_t centreColour, uint32_t edgeColour,
                          bool outline) {
    x1 += OffsetX(), x2 += OffsetX(), y1 += OffsetY(), y2 += OffsetY();
    // Absolute values let the box corners come in any order.
    const float rx = std::fabs(x1 - x2) * 0.5f, ry = std::fabs(y1 - y2) * 0.5f;
    const float cx = (x1 + x2) * 0.5f, cy = (y1 + y2) * 0.5f;
    const int32_t n = g_DrawState.circlePrecision;
    // Shared by both forms, so the outline runs exactly along the edge of the filled shape.
    const auto point = [&](int32_t i) {
        return At16(rx * g_DrawState.cosTable[i] + cx, ry * g_DrawState.sinTable[i] + cy, edgeColour);
    };
    if (outline) {
        VertexColour* v = Colour16(PRIMITIVE_LINE_STRIP, n + 1);
        // Table entry n is a full turn, so the last point comes back to the first and closes the
        // line.
        for (int32_t i = 0; i <= n; ++i) v[i] = point(i);
        return;
    }
    // Filled ellipses are separate triangles of the centre and two neighbouring edge points, so
    // every step repeats the centre: a precision of 24 takes 72 vertices.
    VertexColour* v = Colour16(PRIMITIVE_TRIANGLE_LIST, 3 * n);
    for (int32_t i = 0; i < n; ++i) {
        v[3 * i] = At16(cx, cy, centreColour);
        v[3 * i + 1] = point(i);
        v[3 * i + 2] = point(i + 1);
    }
}

void GR_Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline) {
    GR_Draw_Ellipse_Core(x1, y1, x2, y2, GR_Draw_Get_Colour(), GR_Draw_Get_Colour(), outline);
}

void GR_Draw_Ellipse_Colour(float x1, float y1, float x2, float y2, int32_t centreColour, int32_t edgeColour,
                            bool outline) {
    GR_Draw_Ellipse_Core(x1, y1, x2, y2, GR_Draw_Colour_Word(centreColour), GR_Draw_Colour_Word(edgeColour), outline);
}

// Goes through the bounding box, so a negative radius draws the same circle as its positive value.
void GR_Draw_Circle(float x, float y, float r, bool outline) { GR_Draw_Ellipse(x - r, y - r, x + r, y + r, outline); }

void GR_Draw_Circle_Colour(float x, float y, float r, int32_t centreColour, int32_t edgeColour, bool outline) {
    GR_Draw_Ellipse_Colour(x - r, y - r, x + r, y + r, centreColour, edgeColour, outline);
}

void GR_Draw_Button(float x1, float y1, float x2, float y2, bool up) {
    constexpr int32_t kLight = 0xffffff, kDark = 0x808080;
    // A raised button is lit from the top left; a pressed one swaps the two shades.
    const int32_t topLeft = up ? kLight : kDark, bottomRight = up ? kDark : kLight;
    // The two triangles share the diagonal from top right to bottom left and together cover the
    // whole box.
    GR_Draw_Triangle_Colour(x1, y1, x2, y1, x1, y2, topLeft, topLeft, topLeft, false);
    GR_Draw_Triangle_Colour(x1, y2, x2, y1, x2, y2, bottomRight, bottomRight, bottomRight, false);
    // Has to come last: the face covers the middle of the two triangles and leaves only their rims
    // showing as the bevel.
    Rectangle(x1 + 2, y1 + 2, x2 - 2, y2 - 2, int32_t(GR_Draw_Get_Colour()), false);
}

void GR_Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, int32_t backColour, int32_t minColour,
                       int32_t midColour, int32_t maxColour, int32_t direction, bool showBack, bool showBorder) {
    // The back covers the full box, so it is drawn before the bar and before the coordinates are
    // cut down. Its border colour of 0 means black with the draw alpha.
    if (showBack) {
        Rectangle(x1, y1, x2, y2, backColour, false);
        if (showBorder) Rectangle(x1, y1, x2, y2, 0, true);
    }
    // The order inside std::max makes a NaN come out as 0, which then draws no bar.
    amount = std::min(100.0f, std::max(0.0f, amount));
    // An empty bar stops here and leaves just the back, if that was asked for.
    if (!(amount != 0.0f)) return;
    const float f = amount / 100.0f;
    // One edge stays put and the opposite one moves. For x from 0 to 200 and an amount of 25, the
    // default bar covers 0 to 50 and direction 1 covers 150 to 200; direction 2 hangs from the top
    // and 3 stands on the bottom.
    switch (direction) {
        case 1: x1 = x2 - (x2 - x1) * f; break;
        case 2: y2 = y1 + (y2 - y1) * f; break;
        case 3: y1 = y2 - (y2 - y1) * f; break;
        default: x2 = x1 + (x2 - x1) * f; break;
    }
    // Two blends meet at the middle colour: 25 is halfway from minimum to middle, 75 halfway from
    // middle to maximum. Exactly 50 takes the lower blend at its full end.
    const int32_t colour = amount > 50 ? Colour_Lerp(midColour, maxColour, (amount - 50) / 50)
                                       : Colour_Lerp(minColour, midColour, amount / 50);
    Rectangle(x1, y1, x2, y2, colour, false);
    // This border follows the shortened bar, in addition to the one around the back.
    if (showBorder) Rectangle(x1, y1, x2, y2, 0, true);
}

void GR_Draw_Clear(uint32_t colour) {
    // Pending shapes and changed states reach the device before the clear saves and restores the
    // device state, so a state set before the clear still holds after it.
    GR_VertexBuilder_Flush();
    GR_D3D_Clear(colour, 1.0f, 0, 7);
}

void GR_Draw_Clear_Alpha(int32_t colour, float alpha) {
    // The given alpha goes into the word, so the draw alpha has no effect on a clear.
    GR_Draw_Clear(Colour_WithAlpha(colour, int32_t(Alpha_ToByte(alpha))));
}
