/*
 * Turns the keys of real and colour tracks into rows of points and reads values from them.
 * Track_Evaluate follows the link chain to Evaluate, whose EvaluateRow bakes stale rows through
 * BakeRow and BakeKeys before it looks up the head. IntegrateRow works on the same rows but does
 * not bake, so it gives false until an evaluation has filled them. Sprite frame positions are
 * computed straight from the keyframes, without rows.
 */
#include "layers/sequences/AnimCurve.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/Track.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/UTF8.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The key a keyframe holds for the channel, else the key in its first occupied slot.
template <typename K>
K* KeyFor(Keyframe<K>* keyframe, int32_t channel) {
    if (auto* element = keyframe->channels->Find(channel)) return element->value;
    K* first = nullptr;
    // ForEach visits every slot, so the test on first keeps the earliest key. This fallback lets a
    // keyframe with a single channel answer for all four colour rows.
    keyframe->channels->ForEach([&first](auto& element) {
        if (!first) first = element.value;
    });
    return first;
}

bool IsCurveDriven(const KeyCurveRef& curve) { return curve.curveIndex != -1 || curve.embeddedCurve; }

float PlainValue(const CRealTrackKey* key, int32_t) { return key->value; }

// Colour rows: 0 alpha, 1 red, 2 green, 3 blue, each byte of the packed colour over 255.
float PlainValue(const CColorTrackKey* key, int32_t row) {
    // Red is the lowest byte and alpha the highest: for 0xFF204060, row 1 reads 0x60, or 96 / 255,
    // and row 3 reads 0x20, or 32 / 255.
    constexpr int32_t kShift[] = {24, 0, 8, 16};
    if (row < 0 || row >= int32_t(std::size(kShift))) return 0.0f;
    return float((uint32_t(key->colour) >> kShift[row]) & 0xFFu) / 255.0f;
}

constexpr float ValueScale(const CRealTrackKey*) { return 1.0f; }
// Brings a colour curve's output to the 0 to 1 range that PlainValue gives and ColourByte expects.
constexpr float ValueScale(const CColorTrackKey*) { return 1.0f / 255.0f; }

// A colour row's value as a byte: times 255, truncated, clamped (NaN gives 0).
uint32_t ColourByte(float value) {
    const float scaled = value * 255.0f;
    // Both limits are tested before the cast, since converting an out-of-range float to an
    // unsigned integer is undefined. The negated form also catches NaN. A value of 0.5 becomes
    // 127.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= 255.0f) return 255;
    return uint32_t(scaled);
}

struct SubTypeName {
    const char* name;
    int32_t subType;
};
constexpr SubTypeName kSubTypeNames[] = {
    {"position", 14},
    {"scale", 15},
    {"gain", 5},
    {"pitch", 6},
    {"falloff", 7},
    {"rotation", 8},
    {"image_angle", 8},
    {"blend_add", 9},
    {"blend_multiply", 10},
    {"image_blend", 10},
    {"mask", 12},
    {"subject", 13},
    {"origin", 16},
    {"image_speed", 17},
    {"image_index", 18},
    {"frameSize", 20},
    {"frame_size", 20},
    {"characterSpacing", 21},
    {"character_spacing", 21},
    {"lineSpacing", 22},
    {"line_spacing", 22},
    {"paragraphSpacing", 23},
    {"paragraph_spacing", 23},
};

}  // namespace

// Appends points without clearing the row, which BakeRow does first. A plain key gives a point at
// its start and, if its span is long enough, one at its last frame, so the value holds flat
// between them. At frame 10 with length 5 these are 10 and 14; stretched towards a keyframe at 20
// they are 10 and 19.
template <typename K>
void CSequenceParameterTrack::BakeKeys(CKeyFrameStore<K>* store, int32_t row, float length) {
    const float end = length + 1.0f;
    for (int32_t i = 0; i < store->count; ++i) {
        Keyframe<K>* keyframe = store->At(i);
        K* key = keyframe ? KeyFor(keyframe, row) : nullptr;
        if (!key) continue;
        const bool last = i == store->count - 1;
        const float position = keyframe->frame;
        const float next = last ? 0.0f : store->keyframes[i + 1]->frame;
        if (!IsCurveDriven(key->curve)) {
            const float value = PlainValue(key, row);
            AddRowPoint(row, position, value);
            if (!keyframe->stretch) {
                if (keyframe->length > 1.0f) AddRowPoint(row, position + keyframe->length - 1.0f, value);
            } else if (last) {
                if (end - position > 1.0f) AddRowPoint(row, end, value);
            } else if (next > position + 1.0f) {
                AddRowPoint(row, next - 1.0f, value);
            }
            continue;
        }
        // A stretched key at 10 spans 15 when the next is at 25, or 51 when it is the last and
        // length is 60, as end is 61. If the next keyframe does not lie later, the key's own
        // length stays.
        float span = keyframe->length;
        if (keyframe->stretch) {
            if (last) {
                if (end <= 0.0f) continue;
                span = end - position;
            } else if (next > position) {
                span = next - position;
            }
        }
        CAnimCurve* curve =
            key->curve.embedded ? key->curve.embeddedCurve : g_AnimCurveManager.GetCurve(key->curve.curveIndex);
        if (!curve) {
            g_DebugConsole->Output("Could not find anim curve.\n");
            continue;
        }
        // A curve with fewer channels than rows repeats its last one: with 2 channels, rows 1, 2
        // and 3 all use channel 1.
        const int32_t channel = curve->channelCount > row ? row : curve->channelCount - 1;
        if (CAnimCurveChannel* source = curve->Channel(channel)) {
            source->AppendToTrackRow(this, row, position, span, ValueScale(key));
        }
    }
}

void CSequenceParameterTrack::BakeRow(int32_t row, float length) {
    ParameterRow* target = Row(row);
    if (!target) return;
    target->pointCount = 0;
    IKeyframeStore* store = Track_GetKeyframeStore(this);
    if (!store) return;
    // The key type decides the cast, so a store of another kind leaves the row empty.
    if (store->KeyType() == TRACK_REAL) BakeKeys(static_cast<CKeyFrameStore<CRealTrackKey>*>(store), row, length);
    if (store->KeyType() == TRACK_COLOUR) BakeKeys(static_cast<CKeyFrameStore<CColorTrackKey>*>(store), row, length);
}

bool CSequenceParameterTrack::KeyframeStoreChangedSince(int32_t stamp) {
    IKeyframeStore* store = Track_GetKeyframeStore(this);
    return store && store->ChangedSince(stamp);
}

int32_t CSequenceParameterTrack::GetKeyframeStoreChangeStamp() {
    IKeyframeStore* store = Track_GetKeyframeStore(this);
    if (!store) return -1;
    // The result is dropped; the call is made for its effect on the stamp read next.
    store->ChangedSince(store->changeStamp);
    return store->changeStamp;
}

// A row without points is stale on every call. Otherwise the store is asked only once for each
// value of SequenceChangeCounter, which is recorded before the answer is known. A true from the
// store is therefore not repeated for the other rows, and the caller must bake them all at once.
bool CSequenceParameterTrack::RowsStale(int32_t row) {
    if (row >= rowCount || rows[row].pointCount <= 0) return true;
    if (rowCheckGeneration == SequenceChangeCounter) return false;
    rowCheckGeneration = SequenceChangeCounter;
    return KeyframeStoreChangedSince(changeStamp);
}

bool CSequenceParameterTrack::EvaluateRow(int32_t row, float head, float length, float* out) {
    if (row < 0) return false;
    if (RowsStale(row)) {
        for (int32_t i = 0; i < rowCount; ++i) {
            if (i != row && rows[i].pointCount >= 0) BakeRow(i, length);
        }
        BakeRow(row, length);
        changeStamp = std::max(changeStamp, GetKeyframeStoreChangeStamp());
    }
    const ParameterRow& baked = rows[row];
    const int32_t n = baked.pointCount;
    if (n <= 0) return false;
    const CurveSample* p = baked.points;
    if (head < p[0].x) {
        *out = p[0].y;
        return true;
    }
    if (head > p[n - 1].x) {
        *out = p[n - 1].y;
        return true;
    }
    // Keeps p[lo].x <= head, with hi exclusive, until they are neighbours. For x of 0, 10, 20 and
    // head 12, mid goes 1, 2, 1 and stops; interpolation then uses g = 0.2. Where points share an
    // x, the later one wins.
    int32_t lo = 0, hi = n, mid = n / 2;
    while (mid != lo) {
        if (head >= p[mid].x) {
            lo = mid;
        } else {
            hi = mid;
        }
        mid = (lo + hi) / 2;
    }
    if (interpolation != 0 && mid + 1 < n) {
        const float width = p[mid + 1].x - p[mid].x;
        const float g = width > 0.0f ? (head - p[mid].x) / width : 0.0f;
        *out = (1.0f - g) * p[mid].y + g * p[mid + 1].y;
    } else {
        *out = p[mid].y;
    }
    return true;
}

bool CSequenceParameterTrack::Evaluate(int32_t row, float head, float length, double* out) {
    if (!IsEnabled()) return false;
    const IKeyframeStore* store = Track_GetKeyframeStore(this);
    if (!store || store->count == 0) return false;
    if (type != TRACK_COLOUR) {
        float value;
        if (!EvaluateRow(row, head, length, &value)) return false;
        *out = value;
        return true;
    }
    // A colour ignores the row argument: all four rows are evaluated and packed in the byte order
    // PlainValue unpacks. Full alpha and red alone give 0xFF0000FF.
    uint32_t bytes[4];
    for (int32_t r = 0; r < 4; ++r) {
        float value;
        if (!EvaluateRow(r, head, length, &value)) return false;
        bytes[r] = ColourByte(value);
    }
    *out = double(bytes[0] << 24 | bytes[3] << 16 | bytes[2] << 8 | bytes[1]);
    return true;
}

// Sums the area under the row from a to b, piece by piece: before the first point, between points,
// after the last.
bool CSequenceParameterTrack::IntegrateRow(int32_t row, float a, float b, float* out) {
    if (!IsEnabled()) return false;
    const IKeyframeStore* store = Track_GetKeyframeStore(this);
    if (!store || store->count == 0 || row < 0 || row >= rowCount || rows[row].pointCount <= 0) return false;
    const CurveSample* p = rows[row].points;
    const int32_t n = rows[row].pointCount;
    const float d = b - a;
    if (d <= 0.0f) {
        *out = 0.0f;
        return true;
    }
    if (n == 1) {
        *out = d * p[0].y;
        return true;
    }
    // The first value holds before the first point, the last after the last.
    const float before = std::min(p[0].x, b) - a;
    float e = before > 0.0f ? before * p[0].y : 0.0f;
    for (int32_t i = 1; i < n && b > p[i - 1].x; ++i) {
        if (a < p[i].x) {
            // w is the part of the segment inside a to b, and v the value where that part starts.
            // For points (0, 0) and (10, 20), a = 2 and b = 6: w = 4, k = 2, v = 4, adding 16 + 16
            // = 32.
            float w = std::min(p[i].x, b) - p[i - 1].x;
            if (w > 0.0f) {
                const float off = a - p[i - 1].x;
                if (off > 0.0f) w -= off;
                if (interpolation == 1) {
                    const float k = (p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x);
                    const float v = off > 0.0f ? p[i - 1].y + k * off : p[i - 1].y;
                    e += k / 2.0f * w * w + v * w;
                } else {
                    e += w * p[i - 1].y;
                }
            }
        }
        if (p[i].x >= b) break;
    }
    if (b > p[n - 1].x) e += (b - std::max(a, p[n - 1].x)) * p[n - 1].y;
    *out = std::max(e, 0.0f);
    return true;
}

// Moves evenly from this keyframe's image to the next one's: image 2 at frame 10 and image 6 at
// frame 20 give 4 at position 15. Without a next key it advances by one image over the keyframe's
// length, a zero length counting as 1. Returns -1 when no key is found.
float SpriteFramesTrack_EvaluateFrame(CSequenceSpriteFramesTrack* track, float position) {
    auto* store = static_cast<CKeyFrameStore<CSpriteFramesTrackKey>*>(Track_GetKeyframeStore(track));
    if (!store || store->KeyType() != TRACK_SPRITE_FRAMES) return -1.0f;
    // No position equals NaN: the end rule of the lookup never applies here.
    const int32_t found = store->FindKeyAt(position, std::numeric_limits<float>::quiet_NaN());
    Keyframe<CSpriteFramesTrackKey>* r = store->At(found);
    if (!r) return -1.0f;
    Keyframe<CSpriteFramesTrackKey>* q = store->At(found + 1);
    const CSpriteFramesTrackKey* rKey = KeyFor(r, 0);
    const CSpriteFramesTrackKey* qKey = q ? KeyFor(q, 0) : nullptr;
    if (!rKey) return qKey ? float(qKey->imageIndex) : -1.0f;
    const float from = float(rKey->imageIndex);
    if (qKey) return from + (position - r->frame) / (q->frame - r->frame) * (float(qKey->imageIndex) - from);
    const float end = r->length == 0.0f ? r->frame + 1.0f : r->frame + r->length;
    return from + (position - r->frame) / (end - r->frame);
}

int32_t Track_GetKeyframeCount(CSequenceBaseTrack* track) {
    const IKeyframeStore* store = track ? Track_GetKeyframeStore(track) : nullptr;
    return store ? store->count : 0;
}

void Track_NameToSubType(CSequenceBaseTrack* track) {
    // Cleared first, so a track renamed to something not in the table loses its old number.
    track->subType = 0;
    if (!track->name) return;
    for (const SubTypeName& entry : kSubTypeNames) {
        if (UTF8_CompareNoCase(track->name, entry.name) == 0) {
            track->subType = entry.subType;
            return;
        }
    }
}

bool Track_Evaluate(CSequenceBaseTrack* track, int32_t row, float head, float length, double* out) {
    CSequenceBaseTrack* target = Track_GetLinkChainEnd(track);
    // This check makes the cast below valid. Whenever the result is false, out has not been
    // written.
    if (target->type != TRACK_REAL && target->type != TRACK_COLOUR) return false;
    return static_cast<CSequenceParameterTrack*>(target)->Evaluate(row, head, length, out);
}
