#pragma once

#include "layers/sequences/SequenceBase.h"

#include <cstdint>

class CSequenceParameterTrack;

// A point of a curve channel, with the bezier handles of the segments that end and start at it
// (offsets from the point).
class CCurvePoint final : public CSequenceBaseClass {
public:
    CCurvePoint();

    float posx = 0.0f;
    float value = 0.0f;
    float inHandleX = 0.0f;
    float inHandleY = 0.0f;
    float outHandleX = 0.0f;
    float outHandleY = 0.0f;
};

// One baked sample of a channel.
struct CurveSample {
    float x;
    float y;
};

enum AnimCurveType : int32_t {
    ANIMCURVE_LINEAR = 0,
    ANIMCURVE_CATMULL_ROM = 1,
    ANIMCURVE_BEZIER = 2,
};

// The largest bake a channel may hold: a script's iteration count can ask for any number of
// samples, and the memory a small curve claims stays bounded.
inline constexpr int64_t ANIMCURVE_MAX_SAMPLES = 1048576;

// The points of one channel and its interpolation. A channel is never evaluated from its points
// directly: it is baked into a list of (x, y) samples, lazily, whenever a point, the type or the
// iteration count has changed, and every evaluation searches that list.
class CAnimCurveChannel final : public CSequenceBaseClass {
public:
    CAnimCurveChannel();
    ~CAnimCurveChannel() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void RefreshChangeStamp() override;

    // The value at x, clamped to [0, 1]; baked first when needed.
    float Evaluate(float x);
    bool NeedsBake();
    void Bake();
    // A zeroed sample at the end of the baked list.
    CurveSample& AddBakedPoint();
    // Bakes when needed, then appends every sample (x * span + start, y * valueScale) to the row of
    // a parameter track.
    void AppendToTrackRow(CSequenceParameterTrack* track, int32_t row, float start, float span, float valueScale);
    // Drops the baked samples, so that the next evaluation bakes again.
    void ClearBake() { bakedCount = 0; }

    // The newest stamp of the channel and its points.
    int32_t NewestPointStamp() const;

    char* name = nullptr;  // owned
    int32_t type = ANIMCURVE_LINEAR;
    int32_t iterations = 16;
    int32_t pointCount = 0;
    CCurvePoint** points = nullptr;  // owned array
    CurveSample* baked = nullptr;
    int32_t bakedCount = 0;
    int32_t bakedCapacity = 0;
    // The change-counter value at the last look at the points, which NeedsBake takes at most once
    // per value.
    int32_t bakeCheckGeneration = 0;

private:
    void BakeLinear();
    void BakeBezier();
    void BakeCatmullRom();
    // Empties the list; false, with a console line, when a bake of that many samples is refused.
    bool ReserveSamples(int64_t samples);
};

// A named set of channels: an asset of the data file, a curve made by a script, or a curve
// embedded in a sequence track.
class CAnimCurve final : public CSequenceBaseClass {
public:
    CAnimCurve();
    ~CAnimCurve() override;

    bool Mark(uint32_t* bitmap, int32_t bits) override;
    void Free(bool keepSmallMap) override;
    void PreFree() override;
    void RefreshChangeStamp() override;

    // The channel at index, or null.
    CAnimCurveChannel* Channel(int32_t index) const {
        return index >= 0 && index < channelCount ? channels[index] : nullptr;
    }

    int32_t id = -1;  // the slot in the curve table
    char* name = nullptr;  // owned
    int32_t channelCount = 0;
    CAnimCurveChannel** channels = nullptr;  // owned array
    uint8_t fromData = 0;
};
