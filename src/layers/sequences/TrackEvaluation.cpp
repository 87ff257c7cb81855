/*
 * Walks a sequence's tracks at one head and fills a parallel tree of nodes with their parameter
 * values, matrices and inherited factors. EvaluateTracks gathers a track's parameters into its
 * node, builds the matrix, folds in the parent node's values, runs the effect of the track's kind
 * and then recurses into the children with the node's world matrix. Gathering is skipped while a
 * node already stands at the same head, unless the caller forces it, but the effects run on every
 * visit. The setBits and claimMask of a node decide which values its children read, keep or
 * combine.
 */
#include "graphics/device/TransformMatrices.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/SequencePathStack.h"
#include "layers/sequences/TrackEffects.h"
#include "layers/sequences/TrackEvalNode.h"
#include "layers/sequences/Track.h"
#include "runtime/gc/GarbageCollector.h"

#include <algorithm>
#include <iterator>

namespace {

// Parameter subTypes with their own handling beyond the fields.
constexpr int32_t kBlendAdd = 9;
constexpr int32_t kBlendMultiply = 10;
constexpr int32_t kOrigin = 16;
constexpr int32_t kImageSpeed = 17;
constexpr int32_t kImageIndex = 18;

// The node fields a parameter fills: row 0 into first, row 1 into second (when there is one).
struct ParameterField {
    int32_t subType;
    // When set, only a real track may fill the fields; otherwise a colour track may too.
    bool realOnly;
    float TrackEvalNode::* first;
    float TrackEvalNode::* second;
};
constexpr ParameterField kParameterFields[] = {
    {5, true, &TrackEvalNode::gain, nullptr},
    {6, true, &TrackEvalNode::pitch, nullptr},
    {7, true, &TrackEvalNode::falloff, nullptr},
    {8, false, &TrackEvalNode::rotation, nullptr},
    {14, false, &TrackEvalNode::posx, &TrackEvalNode::posy},
    {15, false, &TrackEvalNode::scalex, &TrackEvalNode::scaley},
    {kOrigin, false, &TrackEvalNode::xorigin, &TrackEvalNode::yorigin},
    {kImageSpeed, true, &TrackEvalNode::imagespeed, nullptr},
    {kImageIndex, true, &TrackEvalNode::imageindex, nullptr},
    {20, true, &TrackEvalNode::frameSizeX, &TrackEvalNode::frameSizeY},
    {21, true, &TrackEvalNode::characterSpacing, nullptr},
    {22, true, &TrackEvalNode::lineSpacing, nullptr},
    {23, true, &TrackEvalNode::paragraphSpacing, nullptr},
};

// A parameter sub-track's value into a field; a sub-track that gives none leaves the field.
void ReadInto(CSequenceBaseTrack* source, int32_t row, float head, float length, float& field) {
    double value = field;
    if (Track_Evaluate(source, row, head, length, &value)) field = float(value);
}

// A blend colour as four factors of 0..1, red, green, blue, alpha, from the colour the sub-track
// packs; start stands when it gives none (or a value no colour has).
void ReadColour(CSequenceBaseTrack* source, float head, float length, uint32_t start, float* factors) {
    double value = start;
    uint32_t colour = start;
    // The range test comes before the cast because converting a double that uint32_t cannot hold
    // is undefined; NaN fails it too. A value of 4278190335 is 0xFF0000FF and gives the factors 1,
    // 0, 0, 1.
    if (Track_Evaluate(source, 0, head, length, &value) && value >= 0.0 && value <= 4294967295.0) colour = uint32_t(value);
    constexpr int32_t kShift[] = {0, 8, 16, 24};
    for (int32_t i = 0; i < 4; ++i) factors[i] = float((colour >> kShift[i]) & 0xFFu) / 255.0f;
}

// The frames played inside the keyframe under the head of a graphic or instance track: the image
// speed's area from the keyframe's start; -1 for other tracks or no keyframe there.
float ImagePosition(CSequenceBaseTrack* track, CSequenceBaseTrack* speed, float head, float length) {
    if (track->type != TRACK_GRAPHIC && track->type != TRACK_INSTANCE) return -1.0f;
    const IKeyframeStore* store = Track_GetKeyframeStore(track);
    const int32_t found = store ? store->FindKeyAt(head, length) : -1;
    // The type is tested on the end of the link chain, since that is the track which is cast and
    // integrated. A steady speed of 2 from a keyframe at 10 gives 12 frames at head 16.
    CSequenceBaseTrack* rows = Track_GetLinkChainEnd(speed);
    float frames = 0.0f;
    if (found < 0 || rows->type != TRACK_REAL ||
        !static_cast<CSequenceParameterTrack*>(rows)->IntegrateRow(0, store->keyframes[found]->frame, head, &frames))
        return -1.0f;
    return frames;
}

// Blend multiply and add, gain, pitch, falloff, image speed and image index pass to the children:
// copied where only the parent set them, else combined with the child's own.
enum class Combine { Multiply, Add };
struct Inherited {
    int32_t subType;
    Combine combine;
    float TrackEvalNode::* field;  // one-value parameters
    float (TrackEvalNode::*factors)[4];  // colours
};
constexpr Inherited kInherited[] = {
    {kBlendMultiply, Combine::Multiply, nullptr, &TrackEvalNode::colormultiply},
    {kBlendAdd, Combine::Add, nullptr, &TrackEvalNode::coloradd},
    {5, Combine::Multiply, &TrackEvalNode::gain, nullptr},
    {6, Combine::Multiply, &TrackEvalNode::pitch, nullptr},
    {7, Combine::Multiply, &TrackEvalNode::falloff, nullptr},
    {kImageSpeed, Combine::Multiply, &TrackEvalNode::imagespeed, nullptr},
    {kImageIndex, Combine::Add, &TrackEvalNode::imageindex, nullptr},
};

void Inherit(TrackEvalNode* node, const TrackEvalNode* parent) {
    // The union is stored so that a value set high in the tree also reaches grandchildren through
    // nodes that never set it themselves.
    const uint32_t both = parent->setBits | node->setBits;
    const uint32_t onlyParent = parent->setBits & ~node->setBits;
    node->setBits = both;
    for (const Inherited& entry : kInherited) {
        const uint32_t bit = 1u << entry.subType;
        if (!(both & bit)) continue;
        // A field that only the parent set may still hold the result of an earlier pass, so it is
        // replaced; multiplying it again would compound from pass to pass. When both set it, a
        // gain of 0.5 over 0.8 gives 0.4, and image indices 2 and 3 give 5.
        const bool copy = onlyParent & bit;
        auto combine = [&](float& mine, float theirs) {
            if (copy) {
                mine = theirs;
            } else if (entry.combine == Combine::Multiply) {
                mine *= theirs;
            } else {
                mine += theirs;
            }
        };
        if (entry.field) combine(node->*entry.field, parent->*entry.field);
        for (int32_t i = 0; entry.factors && i < 4; ++i) combine((node->*entry.factors)[i], (parent->*entry.factors)[i]);
    }
}

}  // namespace

// Reads the enabled parameter sub-tracks in list order and notes in setBits the kinds it read,
// which Inherit needs afterwards. A sub-track with creationFlag claims its kind when it is read,
// and later passes that find the claim leave the field as it stands. A sub-track without the flag
// is read on every pass.
void CSequenceBaseTrack::GatherParameters(float head, float length, TrackEvalNode* node, uint32_t mask) {
    constexpr uint32_t kOriginBit = 1u << kOrigin;
    // The origin restarts from zero on each pass, so its kind can hold no claim: a claimed origin
    // would be skipped next time and stay at zero.
    node->xorigin = node->yorigin = 0.0f;
    node->setBits = 0;
    node->overrideBits = 0;
    // Kinds missing from the mask lose their claim, so the child's creation value is read afresh
    // and Inherit combines the parent's value with it, not with the last pass's result.
    uint32_t claim = node->claimMask & mask & ~kOriginBit;
    for (CSequenceBaseTrack* sub = firstChild; sub; sub = sub->next) {
        if (!TrackType_IsParameter(sub->type) || !sub->IsEnabled()) continue;
        const int32_t k = sub->subType;
        // A subType outside 0 to 31 gets no bit, because shifting a 32-bit value that far is
        // undefined.
        const uint32_t bit = k >= 0 && k < 32 ? 1u << k : 0u;
        if (sub->creationFlag) {
            // This also stops the second of two creation sub-tracks of one kind, so the first one
            // wins.
            if (claim & bit) continue;
            if (!(node->setBits & bit)) claim |= bit;
            // A creation parameter never overwrites one this gathering already set.
            if (node->setBits & bit) continue;
        } else {
            // Among sub-tracks without the flag the last one wins, and it also overwrites a
            // creation value read earlier in this pass.
            claim &= ~bit;
        }
        const bool real = sub->type == TRACK_REAL;
        if (k == kBlendAdd || k == kBlendMultiply) {
            if (sub->type != TRACK_REAL && sub->type != TRACK_COLOUR) continue;
            // The start colours change nothing when the sub-track gives no value: 0 adds 0 to each
            // factor, and 0xFFFFFFFF multiplies each by 1.
            if (k == kBlendAdd) ReadColour(sub, head, length, 0u, node->coloradd);
            if (k == kBlendMultiply) ReadColour(sub, head, length, 0xFFFFFFFFu, node->colormultiply);
            node->setBits |= bit;
            continue;
        }
        const ParameterField* field = std::find_if(std::begin(kParameterFields), std::end(kParameterFields),
                                                   [k](const ParameterField& f) { return f.subType == k; });
        if (field == std::end(kParameterFields)) continue;
        if (field->realOnly ? !real : (sub->type != TRACK_REAL && sub->type != TRACK_COLOUR)) continue;
        ReadInto(sub, 0, head, length, node->*field->first);
        if (field->second) ReadInto(sub, 1, head, length, node->*field->second);
        if (k == kImageSpeed) {
            node->overrideBits |= TRACK_OVERRIDE_IMAGE_SPEED;
            // The keyframes come from this track, while the sub-track only supplies the speed to
            // integrate over them.
            node->imagePosition = ImagePosition(this, sub, head, length);
        }
        if (k == kImageIndex) node->overrideBits |= TRACK_OVERRIDE_IMAGE_INDEX;
        node->setBits |= bit;
    }
    // The mask is applied again because the loop may have claimed kinds that the parent drives;
    // those must be read again on the next pass.
    node->claimMask = claim & mask & ~kOriginBit;
}

// Nodes are matched to tracks by position: link is the slot for the next node, and only enabled
// tracks that are no parameters use one up. Existing nodes are reused from pass to pass.
void CSequenceManager::EvaluateTracks(CLayerSequenceElement* element, CSequence* sequence, CSequenceInstance* instance,
                                      TrackEvalNode** link, TVObjectBase* owner, const float* world,
                                      CSequenceBaseTrack* parentTrack, CSequenceBaseTrack* first, float head,
                                      float previousHead, float direction, bool force) {
    TrackEvalNode* parentNode =
        owner->objectKind == OBJECT_KIND_SEQUENCE_EVALUATION ? static_cast<TrackEvalNode*>(owner) : nullptr;
    for (CSequenceBaseTrack* track = first; track; track = track->next) {
        if (TrackType_IsParameter(track->type) || !track->IsEnabled()) continue;
        // Both reasons to skip a track are tested above the push, so each push meets its pop at
        // the end of the body.
        SequencePathStack_Push(nullptr, track);
        TrackEvalNode* node = *link;
        if (!node) {
            node = TrackEvalNode::Create();
            node->parent = parentNode;
            GC_WriteBarrier(owner, node);
            *link = node;
        }
        // Set on every visit, because a node serves whichever track now falls on its place in the
        // list.
        node->track = track;
        GC_WriteBarrier(node, track);
        bool evaluated = false;
        if (force || node->evaluatedHead != head) {
            // A bit is set for each kind that the parent did not set, or holds by a claim. If the
            // parent reads gain, bit 5, from a sub-track without creationFlag, that bit is clear
            // here and the child can keep no claim on gain.
            const uint32_t mask = parentNode ? ~parentNode->setBits | parentNode->claimMask : ~0u;
            track->GatherParameters(head, sequence->length, node, mask);
            node->evaluatedHead = head;
            evaluated = true;
        }
        TrackEffectContext context{element, sequence, instance, track, node, world, head, previousHead, direction, evaluated};
        // These two calls come before BuildMatrix, so a change they make to the node's origin
        // enters its matrix. The context still carries the owner's transform here.
        if (track->type == TRACK_GRAPHIC) Sequence_EvaluateGraphicTrack(context);
        if (track->type == TRACK_SEQUENCE) Sequence_EvaluateSequenceTrack(context, SequenceTrackPhase::Origin);
        if (evaluated) {
            node->BuildMatrix();
            // The parent's matrix subtracts its origin first, so the origin is added to the child
            // beforehand. Under a parent with origin (16, 16), a child at (0, 0) moves to (16, 16)
            // and ends up on the parent's position. Bit 0 of the parent's traits turns this off.
            if (parentNode && parentTrack && !(parentTrack->traits & 1)) {
                float shift[16], product[16];
                GR_Matrix_Identity(shift);
                shift[12] = parentNode->xorigin;
                shift[13] = parentNode->yorigin;
                GR_Matrix_Multiply(product, node->matrix, shift);
                std::copy(product, product + 16, node->matrix);
            }
            // Must run once per gathering, since a second call would multiply or add the parent's
            // values in twice.
            if (parentNode) Inherit(node, parentNode);
        }
        float nodeWorld[16];
        GR_Matrix_Multiply(nodeWorld, node->matrix, world);
        // The array lives only for this turn of the loop, so no effect may keep the pointer.
        context.world = nodeWorld;
        if (track->type == TRACK_AUDIO) Sequence_EvaluateAudioTrack(context);
        if (track->type == TRACK_SEQUENCE) Sequence_EvaluateSequenceTrack(context, SequenceTrackPhase::Play);
        if (track->type == TRACK_INSTANCE) Sequence_EvaluateInstanceTrack(context);
        if (track->type == TRACK_PARTICLE) Sequence_EvaluateParticleTrack(context);
        if (track->firstChild) {
            // The evaluated flag goes down as force: the children hold values combined with this
            // node's and must be gathered again when it changes, even at an unchanged head.
            EvaluateTracks(element, sequence, instance, &node->firstChild, node, nodeWorld, track, track->firstChild,
                           head, previousHead, direction, evaluated);
        }
        link = &node->next;
        SequencePathStack_Pop();
    }
}
