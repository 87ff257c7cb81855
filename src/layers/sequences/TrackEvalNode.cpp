/*
 * Creates the nodes that hold a track's evaluated values, keeps the objects they refer to alive
 * through garbage collection and composes their matrices. Playback takes a node from Create, fills
 * its fields and then calls BuildMatrix, which uses the origin, scale, rotation and position as
 * they stand at that moment.
 */
#include "layers/sequences/TrackEvalNode.h"
#include "layers/sequences/ScriptClasses.h"

#include <algorithm>

#include "layers/sequences/Sequence.h"
#include "layers/sequences/Track.h"
#include "graphics/device/TransformMatrices.h"

namespace {

TVObjectBase* s_prototype = nullptr;

}  // namespace

TrackEvalNode::TrackEvalNode() {
    objectKind = OBJECT_KIND_SEQUENCE_EVALUATION;
    const std::span<const PropertyTableEntry> properties = TrackEvalNode_ScriptProperties();
    InitWithPrototype(&s_prototype, "SequenceEvalNode", "SequenceEvalNodePrototype", properties.data(),
                      int32_t(properties.size()));
}

bool TrackEvalNode::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    if (track) {
        QueueMark(track, false);
        // The nested sequence counts as a reference only while the node serves a sequence track.
        if (track->type == TRACK_SEQUENCE && sequence) QueueMark(sequence, false);
    }
    if (next) QueueMark(next, false);
    if (parent) QueueMark(parent, false);
    if (firstChild) QueueMark(firstChild, false);
    return true;
}

TrackEvalNode* TrackEvalNode::Create() {
    auto* node = new TrackEvalNode();
    // Playback compares heads for equality, so -1 makes the first visit at a head of 0 or more
    // gather the parameters.
    node->evaluatedHead = -1.0f;
    node->scalex = node->scaley = 1.0f;
    for (float& factor : node->colormultiply) factor = 1.0f;
    node->gain = node->pitch = 1.0f;
    node->imagespeed = 1.0f;
    return node;
}

void TrackEvalNode::BuildMatrix() {
    Matrix_BuildTransform(matrix, xorigin, yorigin, scalex, scaley, rotation, posx, posy);
}

void Matrix_BuildTransform(float* out, float originX, float originY, float xscale, float yscale, float degrees, float x,
                           float y) {
    float step[16], product[16];
    GR_Matrix_Identity(out);
    // With origin (8, 8), scale 2, no rotation and position (100, 50), the point (8, 8) lands on
    // (100, 50) and (10, 8) on (104, 50).
    out[12] = -originX;
    out[13] = -originY;
    GR_Matrix_Identity(step);
    step[0] = xscale;
    step[5] = yscale;
    GR_Matrix_Multiply(product, out, step);
    GR_Matrix_Build_Rotation_Z(step, degrees);
    GR_Matrix_Multiply(out, product, step);
    GR_Matrix_Identity(step);
    step[12] = x;
    step[13] = y;
    GR_Matrix_Multiply(product, out, step);
    std::copy(product, product + 16, out);
}
