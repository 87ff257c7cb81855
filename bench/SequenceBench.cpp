// The room's sequence update of 100 elements, each playing a sequence of ten parameter tracks (real
// and colour, half of them driven by a curve), against a plain loop doing the same searches and
// interpolations over copies of the same baked rows into plain structs, in the same run. Then the
// same room with every instance paused against every head moving: a paused frame only looks its
// elements up. The moving update must allocate nothing once the nodes exist.
#include "layers/LayerPools.h"
#include "layers/LayerRuntime.h"
#include "layers/Layers.h"
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"
#include "layers/sequences/Track.h"

#include "BenchRoom.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <vector>

namespace {

constexpr int32_t kElements = 100;
constexpr float kLength = 60;

// The parameters of the ten tracks: subType and whether it is a colour.
struct Parameter {
    int32_t subType;
    bool colour;
};
constexpr Parameter kParameters[] = {{14, false}, {15, false}, {8, false}, {16, false}, {20, false},
                                     {5, false},  {6, false},  {18, false}, {9, true},  {10, true}};

// Rows a parameter's evaluation reads: four for a colour, two for a pair, one otherwise.
int32_t RowsOf(const Parameter& parameter) {
    if (parameter.colour) return 4;
    return parameter.subType == 14 || parameter.subType == 15 || parameter.subType == 16 || parameter.subType == 20 ? 2
                                                                                                                    : 1;
}

// A linear curve from 0 to 1 in the curve table.
int32_t RampCurve() {
    CAnimCurve* curve = g_AnimCurveManager.CreateCurve();
    auto* channel = new CAnimCurveChannel();
    channel->points = static_cast<CCurvePoint**>(MemoryManager_Alloc(sizeof(CCurvePoint*) * 2, __FILE__, __LINE__, true));
    for (float x : {0.0f, 1.0f}) {
        auto* point = new CCurvePoint();
        point->posx = x;
        point->value = x;
        channel->points[channel->pointCount++] = point;
    }
    curve->channels = static_cast<CAnimCurveChannel**>(MemoryManager_Alloc(sizeof(CAnimCurveChannel*), __FILE__, __LINE__, true));
    curve->channels[curve->channelCount++] = channel;
    return curve->id;
}

template <typename Track, typename K>
CSequenceParameterTrack* ParameterTrack(const Parameter& parameter, int32_t curve) {
    auto* track = new Track();
    track->subType = parameter.subType;
    track->interpolation = 1;
    for (float frame : {0.0f, 30.0f}) {
        auto* channels = new typename Keyframe<K>::ChannelMap(4);
        for (int32_t channel = 0; channel < RowsOf(parameter); ++channel) {
            auto* key = new K();
            key->channel = channel;
            key->curve.curveIndex = curve;
            if constexpr (std::is_same_v<K, CColorTrackKey>) {
                key->colour = frame == 0 ? int32_t(0xFF204080u) : int32_t(0x80FFFFFFu);
            } else {
                key->value = frame + float(channel);
            }
            channels->Insert(channel, key);
        }
        track->Store()->AddKeyframe(frame, 30, false, false, channels);
    }
    return track;
}

// A looping sequence of a group track with the ten parameter tracks; every other one driven by
// the curve.
CSequence* TenParameterSequence(int32_t curve) {
    CSequence* sequence = g_SequenceManager.CreateSequence();
    sequence->length = kLength;
    sequence->loopmode = SEQUENCE_LOOP;
    sequence->playbackSpeed = 1;
    sequence->playbackSpeedType = 1;
    CSequenceBaseTrack* group = Track_Create(TRACK_GROUP);
    TrackList_PushFront(sequence, sequence->firstTrack, sequence->lastTrack, group);
    int32_t index = 0;
    for (const Parameter& parameter : kParameters) {
        const int32_t driver = index++ % 2 ? curve : -1;
        CSequenceParameterTrack* track = parameter.colour
                                             ? ParameterTrack<CSequenceColorTrack, CColorTrackKey>(parameter, driver)
                                             : ParameterTrack<CSequenceRealTrack, CRealTrackKey>(parameter, driver);
        track->parent = group;
        TrackList_PushFront(group, group->firstChild, group->lastChild, track);
    }
    return sequence;
}

// A room of 100 sequence elements, each with its own sequence; one update makes the nodes and
// bakes the rows.
struct SequenceRoom : BenchRoom {
    std::vector<CLayerSequenceElement*> elements;

    SequenceRoom() : BenchRoom(0) {
        SequenceManager_InstallLayerHooks();
        const int32_t curve = RampCurve();
        CLayer* layer = Layer_CreateNamed(Run_Room, 0, "sequences");
        for (int32_t i = 0; i < kElements; ++i) {
            CLayerSequenceElement* element = Layer_AllocSequenceElement();
            element->sequence = TenParameterSequence(curve)->id;
            Layer_AddElement(Run_Room, layer, element, true);
            elements.push_back(element);
        }
        g_SequenceManager.UpdateRoom(Run_Room);
    }
    ~SequenceRoom() {
        Run_FreeRunningRooms();
        Layer_SetSequenceManager(nullptr);
        g_SequenceManager.Clear();
        g_AnimCurveManager.FreeAll();
    }
};

// What the plain loop fills for each element: every value of every row of the ten tracks.
struct PlainValues {
    float values[kElements][std::size(kParameters)][4];
};

// The plain copy of the baked rows: per element, per track, per row, the points.
using PlainRows = std::vector<std::vector<std::vector<std::vector<CurveSample>>>>;

PlainRows CopyRows(const SequenceRoom& room) {
    PlainRows rows;
    for (const CLayerSequenceElement* element : room.elements) {
        CSequenceBaseTrack* group = g_SequenceManager.GetSequence(element->sequence)->firstTrack;
        auto& tracks = rows.emplace_back();
        for (CSequenceBaseTrack* track = group->firstChild; track; track = track->next) {
            auto* parameter = static_cast<CSequenceParameterTrack*>(track);
            auto& copied = tracks.emplace_back();
            for (int32_t r = 0; r < parameter->rowCount; ++r) {
                const ParameterRow& row = parameter->rows[r];
                copied.emplace_back(row.points, row.points + std::max(row.pointCount, 0));
            }
        }
    }
    return rows;
}

float PlainRowValue(const std::vector<CurveSample>& p, float head) {
    if (p.empty()) return 0;
    if (head < p.front().x) return p.front().y;
    if (head > p.back().x) return p.back().y;
    size_t lo = 0, hi = p.size();
    while (hi - lo > 1) {
        const size_t mid = (lo + hi) / 2;
        if (head >= p[mid].x) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    if (lo + 1 == p.size()) return p[lo].y;
    const float width = p[lo + 1].x - p[lo].x;
    const float g = width > 0 ? (head - p[lo].x) / width : 0;
    return (1 - g) * p[lo].y + g * p[lo + 1].y;
}

void BM_PlainRowLoop(benchmark::State& state) {
    SequenceRoom room;
    const PlainRows rows = CopyRows(room);
    auto* out = new PlainValues();
    float head = 0;
    for (auto _ : state) {
        head = std::fmod(head + 1.0f, kLength);
        for (size_t e = 0; e < rows.size(); ++e) {
            for (size_t t = 0; t < rows[e].size(); ++t) {
                for (size_t r = 0; r < rows[e][t].size() && r < 4; ++r) out->values[e][t][r] = PlainRowValue(rows[e][t][r], head);
            }
        }
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    delete out;
}
BENCHMARK(BM_PlainRowLoop);

void BM_UpdateRoom(benchmark::State& state) {
    SequenceRoom room;
    Bench_TimeWithoutAllocating(state, "the steady update allocated", [] { g_SequenceManager.UpdateRoom(Run_Room); });
}
BENCHMARK(BM_UpdateRoom);

void BM_UpdateRoomPaused(benchmark::State& state) {
    SequenceRoom room;
    for (CLayerSequenceElement* element : room.elements) g_SequenceManager.GetInstance(element->instance)->Pause();
    Bench_TimeWithoutAllocating(state, "the paused update allocated", [] { g_SequenceManager.UpdateRoom(Run_Room); });
}
BENCHMARK(BM_UpdateRoomPaused);

}  // namespace


int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Bench_RatioReporter reporter({{"sequence update of 100 elements / plain row loop", "BM_UpdateRoom", "BM_PlainRowLoop"},
                                  {"paused sequence update / moving sequence update", "BM_UpdateRoomPaused", "BM_UpdateRoom"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
