#include "graphics/state/RenderStateManager.h"
#include "layers/sequences/SequenceDraw.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"

#include <cstdint>

namespace {

// Render states a clip mask sets, and gives back when it ends.
enum : int32_t {
    kDepthWrite = 4,
    kAlphaTest = 5,
    kAlphaReference = 10,
    kAlphaCompare = 11,
    kColourWrite = 24,
    kStencil = 25,
    kStencilPass = 28,
    kStencilCompare = 29,
    kStencilReference = 30,
};
// The states of drawing first, then those of the stencil.
constexpr int32_t kClipStates[] = {kColourWrite, kDepthWrite, kAlphaTest,      kAlphaReference,  kAlphaCompare,
                                   kStencil,     kStencilPass, kStencilCompare, kStencilReference};
constexpr int32_t kDrawStateCount = 5;
constexpr int32_t kClipStateCount = int32_t(sizeof kClipStates / sizeof kClipStates[0]);

constexpr uint32_t kCompareEqual = 3;
constexpr uint32_t kCompareGreater = 5;
constexpr uint32_t kStencilKeep = 1;
constexpr uint32_t kStencilIncrement = 7;
constexpr uint32_t kStencilDecrement = 8;

// The stencil reference is 8 bits: a clip at this depth or deeper would wrap it, so its subject
// draws unclipped instead.
constexpr int32_t kDeepestClip = 254;

// The nesting depth of clip-mask drawing: the stencil value inside every clip in force.
int32_t s_clipLevel = 0;

void Set(int32_t state, uint32_t value) { g_RenderStates.SetRenderState(state, value); }

// The first count clip states as they were saved.
void Restore(const uint32_t* saved, int32_t count) {
    for (int32_t i = 0; i < count; ++i) Set(kClipStates[i], saved[i]);
}

// Mask pixels mark the stencil only where they are not transparent; nothing reaches the colour
// or depth buffers.
void MaskStates() {
    Set(kAlphaTest, 1);
    Set(kAlphaReference, 0);
    Set(kAlphaCompare, kCompareGreater);
    Set(kColourWrite, 0);
    Set(kDepthWrite, 0);
}

// Drawing passes where the stencil equals the reference, and then acts on it.
void StencilStates(uint32_t reference, uint32_t pass) {
    Set(kStencil, 1);
    Set(kStencilCompare, kCompareEqual);
    Set(kStencilReference, reference);
    Set(kStencilPass, pass);
}

// A mask or subject track's sub-tracks, with the track on the path and the clip level raised so
// that clips nested inside meet the stencil value this clip leaves.
void DrawPart(const TrackDraw& at, CSequenceBaseTrack* track, TrackEvalNode* node) {
    SequencePathEntry entry(track);
    ++s_clipLevel;
    Draw_SequenceTracks(at, node->firstChild, track->firstChild);
    --s_clipLevel;
}

}  // namespace

// The mask's pixels raise the stencil inside the clips in force, the subject draws where it was
// raised, and the mask is drawn once more to lower it again. Without a mask the subject draws
// unclipped; without a subject nothing draws.
void Draw_ClipMaskTrack(const TrackDraw& at) {
    CSequenceBaseTrack *mask = nullptr, *subject = nullptr;
    TrackEvalNode *maskNode = nullptr, *subjectNode = nullptr;
    SequenceTracks_Walk(at.track->firstChild, at.node->firstChild, [&](CSequenceBaseTrack* track, TrackEvalNode* node) {
        if (track->type == TRACK_CLIP_MASK_MASK && !mask) mask = track, maskNode = node;
        if (track->type == TRACK_CLIP_MASK_SUBJECT && !subject) subject = track, subjectNode = node;
        return !(mask && subject);
    });
    if (!subject || !subjectNode) return;
    if (!mask || !maskNode || s_clipLevel >= kDeepestClip) {
        SequencePathEntry entry(subject);
        Draw_SequenceTracks(at, subjectNode->firstChild, subject->firstChild);
        return;
    }
    const bool outermost = s_clipLevel == 0;
    uint32_t entry[kClipStateCount];
    for (int32_t i = 0; i < kClipStateCount; ++i) entry[i] = g_RenderStates.GetRenderState(kClipStates[i]);
    if (outermost) g_RenderStates.PushState();
    const uint32_t level = uint32_t(s_clipLevel);

    MaskStates();
    StencilStates(level, kStencilIncrement);
    DrawPart(at, mask, maskNode);

    // The subject draws as everything else does, where the mask raised the stencil.
    Restore(entry, kDrawStateCount);
    StencilStates(level + 1, kStencilKeep);
    DrawPart(at, subject, subjectNode);

    MaskStates();
    StencilStates(level + 1, kStencilDecrement);
    DrawPart(at, mask, maskNode);

    if (outermost) {
        g_RenderStates.PopState(false);
        return;
    }
    // Inside another clip: its subject goes on drawing under its own states.
    Restore(entry, kClipStateCount);
}
