/*
 * Works out how loud a source is in each output channel and how far its pitch shifts.
 * Mixer_BuildPanningTable prepares a device once its format is known, filling one row of speaker
 * gains per direction and the map from channel to speaker. For a source, Mixer_ComputeSourceGains
 * then turns position and velocity into listener space, multiplies distance and cone attenuation
 * into one gain, and picks a table row through Mixer_PanIndex. PanIndex and RowAngle must stay
 * inverse to each other, because one reads the rows that the other lays out.
 */
#include "audio/mixer/ALCDevice.h"
#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"

#include <cmath>
#include <numbers>

namespace {

struct Vector3 {
    float x, y, z;
};

Vector3 Load(const float* values) { return {values[0], values[1], values[2]}; }
float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vector3 Sub(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The order matters: the default ahead (0, 0, -1) crossed with up (0, 1, 0) gives (1, 0, 0), the
// listener's right. Swapping the arguments would mirror left and right.
Vector3 Cross(Vector3 n, Vector3 v) { return {n.y * v.z - n.z * v.y, n.z * v.x - n.x * v.z, n.x * v.y - n.y * v.x}; }

// A zero vector stays zero.
Vector3 Normalise(Vector3 v) {
    const float length = std::sqrt(Dot(v, v));
    return length > 0.0f ? Vector3{v.x / length, v.y / length, v.z / length} : v;
}

// A NaN fails the first comparison and comes out as the low limit.
float Clamp(float r, float low, float high) {
    const float above = r > low ? r : low;
    return above < high ? above : high;
}

float Pow(float base, float exponent) { return float(std::pow(double(base), double(exponent))); }

// The fade factor of the two fade models: 1 at the reference distance, 0 at the max distance.
float Fade(float r, float c, float m) { return Pow((m - r) / (m - c), r / m); }

// With r the distance, c the reference distance and b the rolloff, c = 1, b = 1 and r = 4 give
// 1/4. A steep rolloff close to the source can make the divisor zero or negative (c = 1, b = 3, r
// = 0.5 gives -0.5), and the gain is then 1.
float InverseDistance(float r, float c, float b) {
    const float v = c + b * (r - c);
    return c > 0.0f && v > 0.0f ? c / v : 1.0f;
}

// Falls in a straight line from the reference distance c to the maximum m: c = 1, m = 11, b = 1
// and r = 6 give 0.5. Equal distances would divide by zero and give 1 instead.
float LinearDistance(float r, float c, float m, float b) { return m != c ? 1.0f - b * ((r < m ? r : m) - c) / (m - c) : 1.0f; }

// A power law: at four times the reference distance, a rolloff of 1 gives 1/4 and a rolloff of 2
// gives 1/16.
float ExponentDistance(float r, float c, float b) { return r > 0.0f && c > 0.0f ? Pow(r / c, -b) : 1.0f; }

// The clamped models first hold r between c and m, and give up with a gain of 1 when that range is
// inverted. An unknown model, AL_NONE included, does not attenuate.
float DistanceAttenuation(int32_t model, float r, float c, float m, float b) {
    switch (model) {
    case AL_INVERSE_DISTANCE: return InverseDistance(r, c, b);
    case AL_INVERSE_DISTANCE_CLAMPED: return c > m ? 1.0f : InverseDistance(Clamp(r, c, m), c, b);
    case AL_LINEAR_DISTANCE: return LinearDistance(r, c, m, b);
    case AL_LINEAR_DISTANCE_CLAMPED: return c > m ? 1.0f : LinearDistance(Clamp(r, c, m), c, m, b);
    case AL_EXPONENT_DISTANCE: return ExponentDistance(r, c, b);
    case AL_EXPONENT_DISTANCE_CLAMPED: return c > m ? 1.0f : ExponentDistance(Clamp(r, c, m), c, b);
    case AL_INVERSE_DISTANCE_FADE: {
        // Fade divides by m - c and the attenuation by c, so both must be positive before either
        // is used.
        if (!(c < m && c > 0.0f)) return 1.0f;
        const float rc = Clamp(r, c, m);
        const float v = c + b * (rc - c);
        // With c = 1, m = 10, b = 1 and r = 5.5, the fade is 0.5 to the power 0.55, about 0.68,
        // and the inverse part 1 / 5.5, so the gain is about 0.12.
        return v > 0.0f ? Fade(rc, c, m) * c / v : 1.0f;
    }
    case AL_EXPONENT_DISTANCE_FADE: {
        if (!(c < m && c > 0.0f)) return 1.0f;
        const float rc = Clamp(r, c, m);
        return Fade(rc, c, m) * Pow(rc / c, -b);
    }
    default: return 1.0f;
    }
}

// Blends from 1 at the inner angle to the outer gain at the outer angle. With angles 60 and 120
// and an outer gain of 0.5, a listener 90 degrees off the axis gets 0.75.
float ConeGain(const MixerSource* source, Vector3 toListener, Vector3 direction) {
    // Rounding can lift the product of two unit vectors just above 1, where acos gives NaN; both
    // comparisons below then fail and the gain is 1.
    const float angle = std::acos(Dot(toListener, direction)) * 180.0f / std::numbers::pi_v<float>;
    const float inner = source->coneInnerAngle;
    const float outer = source->coneOuterAngle;
    if (angle >= inner && angle <= outer) return 1.0f + (source->coneOuterGain - 1.0f) * (angle - inner) / (outer - inner);
    if (angle > outer) return source->coneOuterGain;
    return 1.0f;
}

// A speed along the listener direction, kept inside (-K, K) so the doppler ratio stays finite.
float LimitSpeed(float speed, float k) {
    // With k = 343.3, a speed of 400 becomes 342.3, which leaves a divisor of 1 instead of a
    // negative one when the doppler factor is 1.
    if (speed >= k) return k - 1.0f;
    if (speed <= -k) return 1.0f - k;
    return speed;
}

// One speaker layout shared by three sample types. The speakers and degrees arrays run in parallel
// and only the first speakerCount entries count; order lists the speaker that each interleaved
// output channel feeds.
struct PanningFamily {
    int32_t formats[3];
    int32_t speakerCount;
    int32_t speakers[7];
    float degrees[7];
    int32_t channelCount;
    int32_t order[8];
};

// The panning speakers (in order, with their angles) and the channel order of each family. The
// 6.1 family pans over seven speakers but counts six channels.
constexpr PanningFamily kFamilies[] = {
    {{AL_FORMAT_MONO8, AL_FORMAT_MONO16, AL_FORMAT_MONO_FLOAT32}, 1, {SPEAKER_FC}, {0}, 1, {SPEAKER_FC}},
    {{AL_FORMAT_STEREO8, AL_FORMAT_STEREO16, AL_FORMAT_STEREO_FLOAT32}, 2, {SPEAKER_FL, SPEAKER_FR}, {-90, 90}, 2,
     {SPEAKER_FL, SPEAKER_FR}},
    {{AL_FORMAT_QUAD8, AL_FORMAT_QUAD16, AL_FORMAT_QUAD32}, 4, {SPEAKER_BL, SPEAKER_FL, SPEAKER_FR, SPEAKER_BR},
     {-135, -45, 45, 135}, 4, {SPEAKER_FL, SPEAKER_FR, SPEAKER_BL, SPEAKER_BR}},
    {{AL_FORMAT_51CHN8, AL_FORMAT_51CHN16, AL_FORMAT_51CHN32}, 5,
     {SPEAKER_BL, SPEAKER_FL, SPEAKER_FC, SPEAKER_FR, SPEAKER_BR}, {-110, -30, 0, 30, 110}, 6,
     {SPEAKER_FL, SPEAKER_FR, SPEAKER_FC, SPEAKER_LFE, SPEAKER_BL, SPEAKER_BR}},
    {{AL_FORMAT_61CHN8, AL_FORMAT_61CHN16, AL_FORMAT_61CHN32}, 7,
     {SPEAKER_SL, SPEAKER_FL, SPEAKER_FC, SPEAKER_FR, SPEAKER_SR, SPEAKER_BC, SPEAKER_LFE}, {-90, -30, 0, 30, 90, 180, 0},
     6, {SPEAKER_FL, SPEAKER_FR, SPEAKER_FC, SPEAKER_LFE, SPEAKER_BC, SPEAKER_SL, SPEAKER_SR}},
    {{AL_FORMAT_71CHN8, AL_FORMAT_71CHN16, AL_FORMAT_71CHN32}, 7,
     {SPEAKER_BL, SPEAKER_SL, SPEAKER_FL, SPEAKER_FC, SPEAKER_FR, SPEAKER_SR, SPEAKER_BR},
     {-150, -90, -30, 0, 30, 90, 150}, 8,
     {SPEAKER_FL, SPEAKER_FR, SPEAKER_FC, SPEAKER_LFE, SPEAKER_BL, SPEAKER_BR, SPEAKER_SL, SPEAKER_SR}},
};

const PanningFamily* FamilyOf(int32_t format) {
    for (const PanningFamily& family : kFamilies) {
        for (const int32_t member : family.formats) {
            if (member == format) return &family;
        }
    }
    return nullptr;
}

// The angle of a panning row, radians, 0 ahead and positive to the right.
float RowAngle(int32_t k) {
    constexpr float kPi = std::numbers::pi_v<float>;
    const float f = float(k);
    // Each quarter turn has 128 rows, and splitting there keeps the divisors at 1 or more. Row 64
    // is atan(64 / 64), 45 degrees to the right; row 320 is -135 degrees, behind on the left.
    if (k < 128) return std::atan(f / (128.0f - f));
    if (k < 256) return std::atan((f - 128.0f) / (256.0f - f)) + kPi / 2.0f;
    if (k < 384) return std::atan((f - 256.0f) / (384.0f - f)) - kPi;
    return std::atan((f - 384.0f) / (512.0f - f)) - kPi / 2.0f;
}

}  // namespace

void ALCdevice_struct::SetChannelOrder() {
    const PanningFamily* family = FamilyOf(format);
    // A format without a family leaves the order as it was.
    if (!family) return;
    for (int32_t i = 0; i < MIXER_SPEAKER_COUNT; ++i) channelOrder[i] = i < 8 ? family->order[i] : 0;
}

// Takes the ahead part in re and the rightward part in im, and needs no unit length. The sideways
// share of their sum, in 128ths, is the row within a quarter: (1, 1) gives 64 and (-1, -1) gives
// 256 - 64 = 192, mirrored to 320.
int32_t Mixer_PanIndex(float re, float im) {
    const float sum = std::fabs(re) + std::fabs(im);
    // Infinite or NaN directions give no share and count as straight ahead.
    const float share = sum > 0.0f ? std::floor(128.0f * std::fabs(im) / sum + 0.5f) : 0.0f;
    const int32_t e = share >= 0.0f && share <= 128.0f ? int32_t(share) : 0;
    const int32_t q = re >= 0.0f ? e : 256 - e;
    const int32_t row = im >= 0.0f ? q : 512 - q;
    // A direction slightly left of ahead can round to a share of 0 and so to row 512, which is row
    // 0.
    return row % 512;
}

void Mixer_BuildPanningTable(ALCdevice_struct* device) {
    const PanningFamily* family = FamilyOf(device->format);
    if (!family) family = FamilyOf(AL_FORMAT_STEREO16);
    constexpr float kPi = std::numbers::pi_v<float>;
    float angles[7];
    const int32_t count = family->speakerCount;
    for (int32_t i = 0; i < count; ++i) angles[i] = family->degrees[i] * kPi / 180.0f;
    for (int32_t k = 0; k < MIXER_PAN_ROWS; ++k) {
        float* row = device->panningTable[k];
        for (int32_t s = 0; s < MIXER_SPEAKER_COUNT; ++s) row[s] = 0.0f;
        if (count == 1) {
            // A single speaker takes the full gain from each direction.
            row[family->speakers[0]] = 1.0f;
            continue;
        }
        const float theta = RowAngle(k);
        bool placed = false;
        for (int32_t i = 0; i + 1 < count && !placed; ++i) {
            // The half-open range gives a direction that falls exactly on a speaker to one arc
            // only.
            if (angles[i] <= theta && theta < angles[i + 1]) {
                // Maps the arc between two speakers onto a quarter turn, so the squares of the two
                // gains add up to 1 and loudness holds as a source moves. In stereo, straight
                // ahead is halfway from -90 to 90 and gives each side 0.707.
                const float g = (theta - angles[i]) * (kPi / 2.0f) / (angles[i + 1] - angles[i]);
                row[family->speakers[i]] = std::cos(g);
                row[family->speakers[i + 1]] = std::sin(g);
                placed = true;
            }
        }
        if (placed) continue;
        const float last = angles[count - 1];
        // No pair held the angle, so it lies on the arc that closes the circle from the last
        // speaker to the first. Adding a full turn keeps it above the last angle: in quad, -180
        // becomes 180, halfway between 135 and 225.
        const float wrapped = theta < angles[0] ? theta + 2.0f * kPi : theta;
        const float g = (wrapped - last) * (kPi / 2.0f) / (angles[0] + 2.0f * kPi - last);
        row[family->speakers[count - 1]] = std::cos(g);
        row[family->speakers[0]] = std::sin(g);
    }
    // Replaces whatever count the device had; the gain code loops over this one.
    device->channelCount = family->channelCount;
    device->SetChannelOrder();
}

// Fills out, which must hold MIXER_SPEAKER_COUNT floats, and returns the pitch ratio. A relative
// source is already in listener space, so its vectors are used unturned and the listener's
// velocity counts as zero.
float Mixer_ComputeSourceGains(const MixerSource* source, const ALCcontext* context, const ALCdevice_struct* device,
                               float gain, float* out) {
    Vector3 p = Load(source->position);
    Vector3 vs = Load(source->velocity);
    Vector3 dir = Load(source->direction);
    Vector3 vl{0.0f, 0.0f, 0.0f};
    if (!source->relative) {
        const Vector3 n = Normalise(Load(context->listenerAt));
        const Vector3 v = Normalise(Load(context->listenerUp));
        const Vector3 u = Normalise(Cross(n, v));
        // Listener space has x to the right, y up and z backwards, hence the minus sign.
        auto turn = [&](Vector3 w) { return Vector3{Dot(u, w), Dot(v, w), -Dot(n, w)}; };
        p = turn(Sub(p, Load(context->listenerPosition)));
        vs = turn(vs);
        dir = turn(dir);
        vl = turn(Load(context->listenerVelocity));
    }
    const Vector3 toListener = Normalise({-p.x, -p.y, -p.z});
    const Vector3 dirN = Normalise(dir);
    const float r = std::sqrt(Dot(p, p));
    const float c = source->referenceDistance;
    const float a = DistanceAttenuation(source->distanceModel, r, c, source->maxDistance, source->rolloffFactor);
    const float cone = ConeGain(source, toListener, dirN);
    float e = cone * a * gain;
    e = e < source->maxGain ? e : source->maxGain;
    // Applied last, so the minimum wins if it exceeds the maximum.
    e = e > source->minGain ? e : source->minGain;
    e *= context->listenerGain;

    for (int32_t i = 0; i < MIXER_SPEAKER_COUNT; ++i) out[i] = 0.0f;
    const int32_t channels = device->channelCount < MIXER_SPEAKER_COUNT ? device->channelCount : MIXER_SPEAKER_COUNT;
    if (source->unpanned) {
        for (int32_t i = 0; i < channels; ++i) out[i] = e;
        return 1.0f;
    }

    float doppler = 1.0f;
    const float df = source->dopplerFactor * context->dopplerFactor;
    if (df != 0.0f) {
        const float ss = context->speedOfSound * context->dopplerVelocity;
        const float k = ss / df;
        const float vss = LimitSpeed(Dot(toListener, vs), k);
        const float vls = LimitSpeed(Dot(toListener, vl), k);
        // Speeds are positive along the line from source to listener. A source approaching a still
        // listener at a tenth of the speed of sound gives 1 / 0.9, about 1.11, a higher pitch.
        doppler = (ss - df * vls) / (ss - df * vss);
    }

    // Dividing by the larger of distance and reference distance shortens the direction inside the
    // reference distance, which also avoids a jump in panning as a source passes through the
    // listener.
    const float h = r > c ? r : c;
    float x = p.x;
    float z = p.z;
    if (h > 0.0f) {
        x /= h;
        z /= h;
    }
    const int32_t row = Mixer_PanIndex(-z, x);
    const float y = std::sqrt(x * x + z * z);
    const float l = std::sqrt(float(device->channelCount));
    for (int32_t i = 0; i < channels; ++i) {
        const int32_t speaker = device->channelOrder[i];
        // The flat length y weighs the panned gain against an even spread. In stereo, a source to
        // the right at half the reference distance has y = 0.5, so the right gets about 0.85 and
        // the left 0.35 of e. Overhead, y is 0 and both get 0.71.
        out[i] = speaker == SPEAKER_LFE ? e : (y * device->panningTable[row][speaker] + (1.0f - y) / l) * e;
    }
    return doppler;
}
