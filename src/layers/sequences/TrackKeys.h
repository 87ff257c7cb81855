#pragma once

#include "layers/sequences/SequenceBase.h"
#include "layers/sequences/TrackType.h"

#include <cstdint>

class CAnimCurve;

// One channel's value in a keyframe. Each track kind has its key class, with its own script class;
// the key's fields are what the track shows or does while the keyframe is under the head.
class CTrackKeyBase : public CSequenceBaseClass {
public:
    CTrackKeyBase();

    int32_t channel = -1;  // the key's channel number in its keyframe
};

// The curve reference of real and colour keys. The embedded curve counts only while its flag is
// set; otherwise the curve at the index in the curve table, when there is one.
struct KeyCurveRef {
    int32_t embedded = 0;
    int32_t curveIndex = -1;
    CAnimCurve* embeddedCurve = nullptr;

    CAnimCurve* Get() const;
    void QueueMarks() const;
};

class CGraphicTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_GRAPHIC;
    CGraphicTrackKey();
    int32_t spriteIndex = -1;
};

class CAudioTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_AUDIO;
    CAudioTrackKey();
    int32_t soundIndex = -1;
    int32_t emitterIndex = -1;
    int32_t playbackMode = 0;
};

class CRealTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_REAL;
    CRealTrackKey();
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    float value = 0.0f;
    KeyCurveRef curve;
};

class CColorTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_COLOUR;
    CColorTrackKey();
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    int32_t colour = -1;  // alpha in bits 24-31, blue 16-23, green 8-15, red 0-7
    KeyCurveRef curve;
};

class CBoolTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_BOOL;
    CBoolTrackKey();
    uint8_t value = 0;
};

class CStringTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_STRING;
    CStringTrackKey();
    ~CStringTrackKey() override;
    char* value = nullptr;  // owned
};

class CSequenceTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_SEQUENCE;
    CSequenceTrackKey();
    bool Mark(uint32_t* bitmap, int32_t bits) override;
    int32_t sequenceIndex = -1;
};

class CSpriteFramesTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_SPRITE_FRAMES;
    CSpriteFramesTrackKey();
    int32_t imageIndex = 0;
};

class CInstanceTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_INSTANCE;
    CInstanceTrackKey();
    int32_t objectIndex = -1;
};

class CMessageEventKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_MESSAGE_EVENT;
    CMessageEventKey();
    ~CMessageEventKey() override;
    int32_t eventCount = 0;
    char** events = nullptr;  // owned texts
};

class CMomentEventKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_MOMENT;
    CMomentEventKey();
    ~CMomentEventKey() override;
    char* eventFunctionName = nullptr;  // owned
};

class CTextTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_TEXT;
    CTextTrackKey();
    ~CTextTrackKey() override;
    char* text = nullptr;  // owned
    uint8_t wrap = 0;
    int32_t alignment = 0;  // bits 0-7 horizontal, bits 8-15 vertical
    int32_t fontIndex = -1;
};

class CParticleTrackKey final : public CTrackKeyBase {
public:
    static constexpr TrackType kTrackType = TRACK_PARTICLE;
    CParticleTrackKey();
    int32_t particleSystemIndex = -1;
};
