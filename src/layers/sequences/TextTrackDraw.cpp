#include "debug/profiling/DebugTiming.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/state/RenderStateManager.h"
#include "graphics/state/TextDrawState.h"
#include "graphics/text/StringList.h"
#include "graphics/text/TextDraw.h"
#include "graphics/text/TextLayout.h"
#include "layers/sequences/KeyframeKeys.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceDraw.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"
#include "runtime/values/Double.h"

#include <cstdint>
#include <vector>

namespace {

// The overlay's timing marker of sequence text.
constexpr uint32_t kTextTimingColour = 0xFFFF00;

// Set bits of a text track's own parameters.
constexpr uint32_t kSetFrameSize = 0x100000;
constexpr uint32_t kSetCharacterSpacing = 0x200000;
constexpr uint32_t kSetLineSpacing = 0x400000;
constexpr uint32_t kSetParagraphSpacing = 0x800000;

// The render states a text clip records, in this order.
enum TextClipState : int32_t {
    kReference,
    kEnable,
    kCompare,
    kPass,
    kColourWrite,
    kDepthWrite,
    kAlphaTest,
    kAlphaReference,
    kAlphaCompare,
    kTextClipStateCount,
};
constexpr int32_t kRenderState[kTextClipStateCount] = {30, 25, 29, 28, 24, 4, 5, 10, 11};

// A recorded value that leaves its state as it is.
constexpr uint32_t kUnchanged = 0xCAFEBABE;

constexpr uint32_t kCompareEqual = 3;
constexpr uint32_t kCompareLessEqual = 4;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kStencilKeep = 1;
constexpr uint32_t kStencilZero = 2;
constexpr uint32_t kStencilReplace = 3;

struct ClipNode {
    uint32_t states[kTextClipStateCount];
};

// The frames text is clipped to, innermost last, and the states in force before the first.
struct TextClipStack {
    std::vector<ClipNode> nodes;
    uint32_t saved[kTextClipStateCount] = {};
};
TextClipStack s_textClips;

void Set(TextClipState state, uint32_t value) { g_RenderStates.SetRenderState(kRenderState[state], value); }

void ClipNode_ApplyStates(const uint32_t* states) {
    for (int32_t i = 0; i < kTextClipStateCount; ++i) {
        if (states[i] != kUnchanged) Set(TextClipState(i), states[i]);
    }
}

// Transparent pixels of the frame quad mark nothing.
void AlphaTestOn() {
    Set(kAlphaTest, 1);
    Set(kAlphaReference, 0);
    Set(kAlphaCompare, kCompareGreater);
}

// The frame from (0, 0) to (width + 1, height + 1), white, at the draw depth.
void FrameQuad(float width, float height) {
    auto* v = reinterpret_cast<VertexColour*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, nullptr, VERTEX_FORMAT_COLOUR, 4));
    const float right = width + 1.0f, bottom = height + 1.0f;
    v[0] = {0.0f, 0.0f, GR_Depth, 0xFFFFFFFFu};
    v[1] = {right, 0.0f, GR_Depth, 0xFFFFFFFFu};
    v[2] = {0.0f, bottom, GR_Depth, 0xFFFFFFFFu};
    v[3] = {right, bottom, GR_Depth, 0xFFFFFFFFu};
}

// The lines drawn only inside the frame: the frame is stamped into the stencil, the lines drawn
// where it is stamped, and the stamp wiped again.
template <typename DrawLines>
void DrawClipped(float width, float height, DrawLines drawLines) {
    TextClipStack& stack = s_textClips;
    if (stack.nodes.empty()) {
        for (int32_t i = 0; i < kTextClipStateCount; ++i) stack.saved[i] = g_RenderStates.GetRenderState(kRenderState[i]);
        Set(kEnable, 1);
    }
    ClipNode node;
    for (uint32_t& state : node.states) state = kUnchanged;
    node.states[kReference] = uint32_t(stack.nodes.size()) + 1;
    node.states[kCompare] = kCompareGreater;
    node.states[kPass] = kStencilReplace;
    node.states[kColourWrite] = 0;
    node.states[kDepthWrite] = 0;
    ClipNode_ApplyStates(node.states);
    stack.nodes.push_back(node);
    const size_t count = stack.nodes.size();
    const bool savedAlphaTest = stack.saved[kAlphaTest] != 0;
    if (!savedAlphaTest) AlphaTestOn();
    FrameQuad(width, height);

    // The lines leave the stamp as it is: raising it under each glyph would leave values that the
    // wipe below (and every clip drawn after it) does not expect.
    Set(kPass, kStencilKeep);
    Set(kCompare, count < 2 ? kCompareLessEqual : kCompareEqual);
    Set(kColourWrite, count <= 1 ? stack.saved[kColourWrite] : 0);
    Set(kDepthWrite, count <= 1 ? stack.saved[kDepthWrite] : 0);
    if (!savedAlphaTest) {
        Set(kAlphaTest, 0);
        Set(kAlphaReference, stack.saved[kAlphaReference]);
        Set(kAlphaCompare, stack.saved[kAlphaCompare]);
    }
    drawLines();

    if (!savedAlphaTest) AlphaTestOn();
    Set(kPass, kStencilZero);
    Set(kCompare, kCompareEqual);
    Set(kColourWrite, 0);
    Set(kDepthWrite, 0);
    FrameQuad(width, height);

    const ClipNode first = stack.nodes.front();
    stack.nodes.erase(stack.nodes.begin());
    ClipNode_ApplyStates(first.states);
    if (stack.nodes.empty()) {
        for (int32_t i = 0; i < kTextClipStateCount; ++i) Set(TextClipState(i), stack.saved[i]);
    }
}

float SetOr(const TrackEvalNode* node, uint32_t bit, float value, float otherwise) {
    return (node->setBits & bit) ? value : otherwise;
}

}  // namespace

void Draw_TextTrack(const TrackDraw& at) {
    const IKeyframeStore* store = Track_GetKeyframeStore(at.track);
    const CTextTrackKey* key =
        FirstKey(KeyframeAt<CTextTrackKey>(store, store ? store->FindKeyAt(at.head, at.sequence->length) : -1));
    if (!key || !key->text) return;
    const int32_t savedFont = GR_Text_Get_Font();
    const int32_t savedColour = int32_t(GR_Draw_Get_Colour() & 0xFFFFFF);
    // Half a step above the byte, so that the byte comes back exactly through the truncation.
    const float savedAlpha = (GR_Draw_Get_Alpha() * 255.0f + 0.5f) / 255.0f;
    GR_Text_Set_Font(key->fontIndex);
    const TrackTint tint = Track_TintedColour(at.node, at.element);
    GR_Draw_Set_Colour(tint.colour);
    GR_Draw_Set_Alpha(tint.alpha);

    const TrackEvalNode* node = at.node;
    const float width = SetOr(node, kSetFrameSize, node->frameSizeX, -1.0f);
    const float height = SetOr(node, kSetFrameSize, node->frameSizeY, -1.0f);
    const float characterSpacing = SetOr(node, kSetCharacterSpacing, node->characterSpacing, 0.0f);
    const float lineSpacing = SetOr(node, kSetLineSpacing, node->lineSpacing, 0.0f);
    const float paragraphSpacing = SetOr(node, kSetParagraphSpacing, node->paragraphSpacing, 0.0f);
    {
        DebugTimingScope timed(kTextTimingColour, "Text");
        const CFontOV* font = GR_Text_Select_Font();
        TStringList lines;
        float textWidth = 0.0f, textHeight = 0.0f;
        GR_Text_Layout_Box(key->text, &lines, *font, Double_TruncToInt32(width), Double_TruncToInt32(height),
                           key->alignment, key->wrap != 0, characterSpacing, lineSpacing, paragraphSpacing, &textWidth,
                           &textHeight);
        auto drawLines = [&] { GR_Text_Draw_Layout(0.0f, 0.0f, lines, *font, characterSpacing); };
        if (key->wrap && (textWidth > width + 2.0f || textHeight > height + 2.0f)) {
            DrawClipped(width, height, drawLines);
        } else {
            drawLines();
        }
    }
    GR_Text_Set_Font(savedFont);
    GR_Draw_Set_Colour(savedColour);
    GR_Draw_Set_Alpha(savedAlpha);
}
