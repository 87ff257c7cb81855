#include "layers/sequences/AnimCurve.h"

#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/AnimCurveProperties.h"
#include "layers/sequences/Track.h"
#include "runtime/containers/GrowByDoubling.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cmath>

namespace {

// The catmull-rom bake's copy of the points with an end point repeated at each side. Process-wide,
// grown to the largest channel baked so far and never shrunk; main thread only.
CurveSample* s_scratch = nullptr;
int32_t s_scratchCapacity = 0;

CurveSample* Scratch(int32_t pairs) {
    if (pairs > s_scratchCapacity) {
        MemoryManager_ReallocPtr(reinterpret_cast<void**>(&s_scratch), sizeof(CurveSample) * size_t(pairs), __FILE__, __LINE__);
        s_scratchCapacity = pairs;
    }
    return s_scratch;
}

// A point of the catmull-rom construction, each rounded to float as it is made.
struct Point2 {
    float x, y;
};

// ((b - t) p + (t - a) q) / (b - a), in double, rounded to float.
Point2 Blend(double a, double b, double t, Point2 p, Point2 q) {
    const double span = b - a;
    return {float(((b - t) * p.x + (t - a) * q.x) / span), float(((b - t) * p.y + (t - a) * q.y) / span)};
}

// The knot step between two points: the square root of their distance. The squared distance is a
// float; a zero one becomes 0.0001 so that no knot interval is empty.
double KnotStep(Point2 p, Point2 q) {
    const float dx = q.x - p.x, dy = q.y - p.y;
    float squared = dx * dx + dy * dy;
    if (squared == 0.0f) squared = 0.0001f;
    return std::pow(std::sqrt(double(squared)), 0.5);
}

}  // namespace

CCurvePoint::CCurvePoint() {
    objectKind = OBJECT_KIND_CURVE_POINT;
    CurvePoint_InitScriptObject(this);
}

CAnimCurveChannel::CAnimCurveChannel() {
    objectKind = OBJECT_KIND_ANIM_CURVE_CHANNEL;
    AnimCurveChannel_InitScriptObject(this);
}

CAnimCurveChannel::~CAnimCurveChannel() {
    MemoryManager_Free(name);
    MemoryManager_Free(points);
    MemoryManager_Free(baked);
}

bool CAnimCurveChannel::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    for (int32_t i = 0; i < pointCount; ++i) {
        if (points[i]) QueueMark(points[i], false);
    }
    return true;
}

int32_t CAnimCurveChannel::NewestPointStamp() const {
    int32_t newest = changeStamp;
    for (int32_t i = 0; i < pointCount; ++i) {
        if (points[i]) newest = std::max(newest, points[i]->changeStamp);
    }
    return newest;
}

void CAnimCurveChannel::RefreshChangeStamp() {
    const int32_t since = changeStamp;
    bool changed = false;
    for (int32_t i = 0; i < pointCount; ++i) changed |= points[i] && points[i]->ChangedSince(since);
    if (!changed) return;
    Bake();
    changeStamp = NewestPointStamp();
}

// Only a "no" is remembered for the generation: a "yes" that its caller did not act on at once
// must not turn into a "no" on the next question.
bool CAnimCurveChannel::NeedsBake() {
    if (bakedCount == 0) return true;
    if (bakeCheckGeneration == SequenceChangeCounter) return false;
    for (int32_t i = 0; i < pointCount; ++i) {
        if (points[i] && points[i]->ChangedSince(changeStamp)) return true;
    }
    bakeCheckGeneration = SequenceChangeCounter;
    return false;
}

CurveSample& CAnimCurveChannel::AddBakedPoint() {
    if (bakedCount == bakedCapacity) GrowByDoubling(baked, bakedCapacity);
    CurveSample& sample = baked[bakedCount++];
    sample = {0.0f, 0.0f};
    return sample;
}

bool CAnimCurveChannel::ReserveSamples(int64_t samples) {
    bakedCount = 0;
    if (samples > ANIMCURVE_MAX_SAMPLES) {
        g_DebugConsole->Output("Animation curve channel not baked: %lld samples asked, at most %lld allowed\n",
                               static_cast<long long>(samples), static_cast<long long>(ANIMCURVE_MAX_SAMPLES));
        return false;
    }
    while (bakedCapacity < samples) GrowByDoubling(baked, bakedCapacity);
    return true;
}

void CAnimCurveChannel::Bake() {
    bakedCount = 0;
    switch (type) {
    case ANIMCURVE_CATMULL_ROM: BakeCatmullRom(); break;
    case ANIMCURVE_BEZIER: BakeBezier(); break;
    default: BakeLinear(); break;
    }
    changeStamp = NewestPointStamp();
}

void CAnimCurveChannel::BakeLinear() {
    if (!ReserveSamples(pointCount)) return;
    for (int32_t i = 0; i < pointCount; ++i) {
        if (points[i]) AddBakedPoint() = {points[i]->posx, points[i]->value};
    }
}

void CAnimCurveChannel::BakeBezier() {
    if (pointCount < 2) {
        g_DebugConsole->Output("Cannot evaluate bezier animation curve, a minimum of 2 points is required\n");
        return;
    }
    for (int32_t i = 0; i < pointCount; ++i) {
        if (!points[i]) return;
    }
    const int32_t perSegment = iterations > 0 ? iterations : 0;
    if (!ReserveSamples(int64_t(pointCount - 1) * 2 * perSegment + 1)) return;
    const int32_t steps = 2 * perSegment;
    const float step = steps ? 1.0f / float(steps) : 0.0f;
    for (int32_t i = 0; i + 1 < pointCount; ++i) {
        const CCurvePoint& from = *points[i];
        const CCurvePoint& to = *points[i + 1];
        const Point2 p0{from.posx, from.value};
        const Point2 c1{from.posx + from.outHandleX, from.value + from.outHandleY};
        const Point2 c2{to.posx + to.inHandleX, to.value + to.inHandleY};
        const Point2 p3{to.posx, to.value};
        for (int32_t j = 0; j < steps; ++j) {
            const float t = float(j) * step;
            const float u = 1.0f - t;
            const float a = u * u * u, b = 3.0f * u * u * t, c = 3.0f * u * t * t, d = t * t * t;
            AddBakedPoint() = {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
        }
    }
    AddBakedPoint() = {points[pointCount - 1]->posx, points[pointCount - 1]->value};
}

void CAnimCurveChannel::BakeCatmullRom() {
    if (pointCount < 2) {
        g_DebugConsole->Output("Cannot evaluate catmull-rom animation curve, a minimum of 2 points is required\n");
        return;
    }
    for (int32_t i = 0; i < pointCount; ++i) {
        if (!points[i]) return;
    }
    const int32_t perSegment = iterations > 0 ? iterations : 0;
    if (!ReserveSamples(int64_t(pointCount - 1) * perSegment + 1)) return;
    // Values are normalised into a unit range so that the knot distances weigh x and y alike;
    // the largest starts at the smallest positive float, so an all-negative channel keeps it.
    float smallest = 3.4028235e38f, largest = 1.17549435e-38f;
    for (int32_t i = 0; i < pointCount; ++i) {
        smallest = std::min(smallest, points[i]->value);
        largest = std::max(largest, points[i]->value);
    }
    float range = largest - smallest;
    if (!(range > 1.0f)) range = 1.0f;
    CurveSample* q = Scratch(pointCount + 2);
    for (int32_t i = 0; i < pointCount; ++i) q[i + 1] = {points[i]->posx, (points[i]->value - smallest) / range};
    q[0] = q[1];
    q[pointCount + 1] = q[pointCount];

    for (int32_t s = 0; s + 1 < pointCount; ++s) {
        const Point2 Q0{q[s].x, q[s].y}, Q1{q[s + 1].x, q[s + 1].y}, Q2{q[s + 2].x, q[s + 2].y}, Q3{q[s + 3].x, q[s + 3].y};
        const double t0 = 0.0;
        const double t1 = t0 + KnotStep(Q0, Q1);
        const double t2 = t1 + KnotStep(Q1, Q2);
        const double t3 = t2 + KnotStep(Q2, Q3);
        float runningX = Q1.x;
        for (int32_t j = 0; j < perSegment; ++j) {
            const double t = t1 + double(j) * (t2 - t1) / double(perSegment);
            const Point2 a1 = Blend(t0, t1, t, Q0, Q1);
            const Point2 a2 = Blend(t1, t2, t, Q1, Q2);
            const Point2 a3 = Blend(t2, t3, t, Q2, Q3);
            const Point2 b1 = Blend(t0, t2, t, a1, a2);
            const Point2 b2 = Blend(t1, t3, t, a2, a3);
            const Point2 c = Blend(t1, t2, t, b1, b2);
            float x = c.x;
            if (x < runningX) x = runningX;
            if (x > Q2.x) x = Q2.x;
            runningX = x;
            AddBakedPoint() = {x, c.y * range + smallest};
        }
    }
    AddBakedPoint() = {points[pointCount - 1]->posx, points[pointCount - 1]->value};
}

float CAnimCurveChannel::Evaluate(float x) {
    // A fresh stamp, not the counter's current value: a point changed right after this would take
    // that same value and never count as newer than the bake.
    if (NeedsBake()) {
        Bake();
        MarkChanged();
    }
    // Fewer than two samples leave no segment to interpolate along.
    if (bakedCount == 0) return 0.0f;
    if (bakedCount == 1) return baked[0].y;
    if (!(x >= 0.0f)) x = 0.0f;
    if (x > 1.0f) x = 1.0f;
    // Whatever order the samples are in, mid stays below hi, so that mid + 1 is in the list.
    int32_t lo = 0, hi = bakedCount - 1;
    int32_t mid = hi >> 1;
    while (mid != lo) {
        if (baked[mid].x <= x) {
            lo = mid;
        } else {
            hi = mid;
        }
        mid = (lo + hi) >> 1;
    }
    const CurveSample& a = baked[mid];
    const CurveSample& b = baked[mid + 1];
    if (a.x == b.x) return a.y;
    return a.y + (x - a.x) / (b.x - a.x) * (b.y - a.y);
}

void CAnimCurveChannel::AppendToTrackRow(CSequenceParameterTrack* track, int32_t row, float start, float span,
                                         float valueScale) {
    if (NeedsBake()) {
        Bake();
        MarkChanged();
    }
    for (int32_t i = 0; i < bakedCount; ++i) {
        track->AddRowPoint(row, baked[i].x * span + start, baked[i].y * valueScale);
    }
}

CAnimCurve::CAnimCurve() {
    objectKind = OBJECT_KIND_ANIM_CURVE;
    AnimCurve_InitScriptObject(this);
}

CAnimCurve::~CAnimCurve() {
    MemoryManager_Free(name);
    MemoryManager_Free(channels);
}

bool CAnimCurve::Mark(uint32_t* bitmap, int32_t bits) {
    if (!TVObjectBase::Mark(bitmap, bits)) return false;
    for (int32_t i = 0; i < channelCount; ++i) {
        if (channels[i]) QueueMark(channels[i], false);
    }
    return true;
}

// A curve being freed is held by nothing, not even the container: it only leaves its slot.
void CAnimCurve::PreFree() {
    g_AnimCurveManager.ForgetCurve(this);
    TVObjectBase::PreFree();
}

void CAnimCurve::Free(bool keepSmallMap) {
    g_AnimCurveManager.ForgetCurve(this);
    FreeAndDelete(keepSmallMap, nullptr);
}

void CAnimCurve::RefreshChangeStamp() {
    const int32_t since = changeStamp;
    for (int32_t i = 0; i < channelCount; ++i) {
        CAnimCurveChannel* channel = channels[i];
        if (channel && channel->ChangedSince(since)) changeStamp = std::max(changeStamp, channel->changeStamp);
    }
}
