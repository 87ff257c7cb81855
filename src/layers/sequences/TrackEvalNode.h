#pragma once

#include "layers/sequences/SequenceBase.h"

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
class CSprite;
struct TrackEffectContext;

// Override bits of a node: its track keys the origin's x or y, its image speed or its image index.
inline constexpr uint8_t TRACK_OVERRIDE_X_ORIGIN = 1;
inline constexpr uint8_t TRACK_OVERRIDE_Y_ORIGIN = 2;
inline constexpr uint8_t TRACK_OVERRIDE_IMAGE_SPEED = 4;
inline constexpr uint8_t TRACK_OVERRIDE_IMAGE_INDEX = 8;

// What playback evaluated for one track of a playing sequence: the track's transform, colour,
// sound and the per-kind results, in a tree that mirrors the tracks.
class TrackEvalNode final : public CSequenceBaseClass {
public:
    TrackEvalNode();

    bool Mark(uint32_t* bitmap, int32_t bits) override;

    // A node as playback first makes it: unit scale, colour factors and gain, no image position
    // yet, and -1 as the head it was evaluated at.
    static TrackEvalNode* Create();
    // The matrix from the node's origin, scale, rotation and position.
    void BuildMatrix();
    // Queues the message events that the sprite's sequence crosses while the graphic key under the
    // context's head shows it, both heads taken into the time of the sprite's sequence.
    void QueueSpriteMessageEvents(const TrackEffectContext& context, const CSprite* sprite);

    CSequenceBaseTrack* track = nullptr;
    float matrix[16] = {};
    float evaluatedHead = 0.0f;
    uint8_t overrideBits = 0;
    uint32_t claimMask = 0;
    uint32_t setBits = 0;
    float posx = 0.0f, posy = 0.0f, rotation = 0.0f, scalex = 0.0f, scaley = 0.0f;
    float colormultiply[4] = {};
    float coloradd[4] = {};
    float xorigin = 0.0f, yorigin = 0.0f, gain = 0.0f, pitch = 0.0f, falloff = 0.0f, imageindex = 0.0f,
          imagespeed = 0.0f;
    float imagePosition = 0.0f;
    // The per-kind results: a node holds those of its track's kind only.
    int32_t spriteIndex = 0;  // graphic tracks
    int32_t emitterIndex = 0, soundIndex = 0;  // audio tracks
    int32_t instanceID = 0;  // instance tracks
    CSequence* sequence = nullptr;  // sequence tracks: the nested sequence
    int32_t sequenceID = 0;
    float frameSizeX = 0.0f, frameSizeY = 0.0f, characterSpacing = 0.0f, lineSpacing = 0.0f,
          paragraphSpacing = 0.0f;  // text tracks
    TrackEvalNode* next = nullptr;
    TrackEvalNode* parent = nullptr;
    TrackEvalNode* firstChild = nullptr;
};

// out = translate by (-originX, -originY), scale, rotate about z by degrees, translate by
// (x, y), composed in that order.
void Matrix_BuildTransform(float* out, float originX, float originY, float xscale, float yscale, float degrees, float x,
                           float y);
