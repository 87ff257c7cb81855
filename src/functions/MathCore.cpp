/*
 * The arithmetic behind the numeric and random script functions, kept free of script values: plain
 * numbers go in, and a number, an index or a MathResult comes out. A MathResult carries an error
 * text for input outside a function's domain, and the caller has to deal with it. The arc
 * functions depend on the shared epsilon and the random ones on the shared generator; the rest
 * depend on their arguments alone.
 */
#include "functions/MathCore.h"

#include <algorithm>
#include <cmath>

#include "functions/Random.h"
#include "runtime/values/MathEpsilon.h"

// Casting a double that doesn't fit is undefined in C++, so NaN and values out of range are
// answered before the cast.
int64_t Math_DoubleToInt64(double x) {
    if (std::isnan(x)) return 0;
    // 2^63 is one more than INT64_MAX and exact as a double, hence >= here. -2^63 is INT64_MIN
    // itself and may be cast, hence < below.
    if (x >= 0x1p63) return INT64_MAX;
    if (x < -0x1p63) return INT64_MIN;
    return static_cast<int64_t>(x);
}

double Math_Abs(double x) { return std::fabs(x); }
double Math_Cos(double x) { return std::cos(x); }
double Math_DegToRad(double x) { return x * kMathPi / 180.0; }
double Math_RadToDeg(double x) { return x * 180.0 / kMathPi; }

double Math_Sign(double x) {
    if (x > 0.0) return 1.0;
    // -0 compares equal to 0 and gives 0.
    return x == 0.0 ? 0.0 : -1.0;
}

// Adding 0 turns the -0 of a small negative tie into 0, as a whole number would print.
double Math_Round(double x) { return std::nearbyint(x) + 0.0; }

// The fraction keeps the sign of x: -2.25 gives -0.25.
double Math_Frac(double x) {
    double whole;
    return std::modf(x, &whole);
}

double Math_Log2(double x) { return std::log(x) / std::log(2.0); }
// The quotient of two rounded logarithms can just miss a whole number, as for base 10 and 1000, so
// the result should not be compared exactly.
double Math_LogN(double base, double x) { return std::log(x) / std::log(base); }

MathResult Math_Sqrt(double x) {
    // Needs its own test, since NaN is not below 0 and would pass the next one.
    if (std::isnan(x)) return {0.0, "Cannot apply sqrt to NaN"};
    if (x < 0.0) return {0.0, "Cannot apply sqrt to negative number."};
    return {std::sqrt(x), nullptr};
}

namespace {

// The arc functions accept inputs within the epsilon of [-1, 1] (rounding in scripts lands just
// outside) and clamp them before the library call.
MathResult ArcChecked(double x, double (*arc)(double), double scale, const char* error) {
    double eps = Math_GetEpsilon();
    // Written as a negated range test so that NaN, which fails each comparison, ends in the error
    // too.
    if (!(x >= -1.0 - eps && x <= 1.0 + eps)) return {0.0, error};
    // With an epsilon of 0.00001, an input of 1.000005 is clamped to 1 and the arc sine in degrees
    // is 90, where the library would give NaN.
    return {arc(std::clamp(x, -1.0, 1.0)) * scale, nullptr};
}

// std::asin and std::acos are overloaded; these wrappers give ArcChecked a single double version
// to point to.
double ArcSin(double x) { return std::asin(x); }
double ArcCos(double x) { return std::acos(x); }

constexpr char kArcSinError[] = "Error in function arcsin().";
constexpr char kArcCosError[] = "Error in function arccos().";

}  // namespace

MathResult Math_ArcSin(float x) { return ArcChecked(x, ArcSin, 1.0, kArcSinError); }
MathResult Math_ArcCos(double x) { return ArcChecked(x, ArcCos, 1.0, kArcCosError); }
MathResult Math_DArcSin(double x) { return ArcChecked(x, ArcSin, 180.0 / kMathPi, kArcSinError); }
MathResult Math_DArcCos(double x) { return ArcChecked(x, ArcCos, 180.0 / kMathPi, kArcCosError); }

double Math_DSin(double x) { return std::sin(x * kMathPi / 180.0); }
double Math_DCos(double x) { return std::cos(x * kMathPi / 180.0); }
double Math_DTan(double x) { return std::tan(x * kMathPi / 180.0); }
double Math_DArcTan(double x) { return std::atan(x) * 180.0 / kMathPi; }
double Math_DArcTan2(double y, double x) { return std::atan2(y, x) * 180.0 / kMathPi; }

namespace {

// The comparison is strict, so the first of equal values wins: the minimum of 3, 1, 1 is index 1.
// An empty list also gives 0, so callers must rule it out before using the index.
template <typename Better>
size_t ExtremeIndex(std::span<const double> values, Better better) {
    size_t best = 0;
    for (size_t i = 1; i < values.size(); ++i)
        if (better(values[i], values[best])) best = i;
    return best;
}

}  // namespace

size_t Math_MinIndex(std::span<const double> values) {
    return ExtremeIndex(values, [](double a, double b) { return a < b; });
}

size_t Math_MaxIndex(std::span<const double> values) {
    return ExtremeIndex(values, [](double a, double b) { return a > b; });
}

double Math_Mean(std::span<const double> values) {
    if (values.empty()) return 0.0;
    double sum = 0.0;
    for (double v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

double Math_Median(std::span<double> values) {
    if (values.empty()) return 0.0;
    // A total order (NaN after every number): a sort with an inconsistent comparator may run off
    // the ends of the range.
    auto less = [](double a, double b) { return std::isnan(b) ? !std::isnan(a) : a < b; };
    // For an even count this is the upper of the two middle values, with no averaging: 1, 2, 3, 4
    // gives 3.
    auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    // Puts only the middle element in its sorted place, which is cheaper than a full sort, and
    // leaves the caller's values reordered.
    std::nth_element(values.begin(), middle, values.end(), less);
    return *middle;
}

// The upper bound is applied last, so with crossed bounds hi wins: x 5, lo 10, hi 0 gives 0.
double Math_Clamp(double x, double lo, double hi) {
    double low = x < lo ? lo : x;
    return low > hi ? hi : low;
}

// t is not limited to 0 to 1: from 0 to 10, a t of 1.5 gives 15.
double Math_Lerp(double a, double b, double t) { return t * (b - a) + a; }

float Math_PointDistance(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

float Math_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    float dx = x2 - x1, dy = y2 - y1, dz = z2 - z1;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Degrees counted anticlockwise from the right, with y growing downwards, so a point straight
// below is at 270. Vertical directions are answered exactly, and two equal points give 0.
float Math_PointDirection(float x1, float y1, float x2, float y2) {
    float dx = x2 - x1, dy = y2 - y1;
    if (dx == 0.0f) {
        if (dy > 0.0f) return 270.0f;
        return dy < 0.0f ? 90.0f : 0.0f;
    }
    float a = std::atan2(dy, dx) * 180.0f / kMathPiF;
    // Flips the sign for the downward y axis: dx 1, dy -1 has a = -45 and gives 45, while dx 1, dy
    // 1 has a = 45 and gives 315.
    return a <= 0.0f ? -a : 360.0f - a;
}

namespace {

// Products that miss a whole number only by float noise (cos 90° is not quite 0) snap to it, so
// that positions built from lengthdir stay on whole pixels.
float SnapNearWhole(float r) {
    float whole = std::trunc(r);
    return std::fabs(r - whole) < 0.0001f ? whole : r;
}

}  // namespace

// A length of 100 at 90 degrees comes to about -0.000004 in float and snaps to zero.
float Math_LengthdirX(float len, float dir) { return SnapNearWhole(len * std::cos(dir * kMathPiF / 180.0f)); }
// Negated because y grows downwards: a length of 10 at 90 degrees gives -10.
float Math_LengthdirY(float len, float dir) { return SnapNearWhole(-(len * std::sin(dir * kMathPiF / 180.0f))); }

// The shortest signed turn from b to a, from -180 up to but not including 180. fmod keeps the sign
// of its input, so 540 is added to make the value positive before the second one. For 10 and 350:
// -340, then 200, then 20.
float Math_AngleDifference(float a, float b) {
    return std::fmod(std::fmod(a - b, 360.0f) + 540.0f, 360.0f) - 180.0f;
}

double Math_DotProduct(double x1, double y1, double x2, double y2) { return (y1 * y2) + (x1 * x2); }

double Math_DotProduct3D(double x1, double y1, double z1, double x2, double y2, double z2) {
    return ((y1 * y2) + (x1 * x2)) + (z1 * z2);
}

// Dividing by both lengths leaves the cosine of the angle between the vectors: (1, 0) and (1, 1)
// give about 0.707.
float Math_DotProductNormalised(float x1, float y1, float x2, float y2) {
    float dot = (y1 * y2) + (x1 * x2);
    return dot / (std::sqrt(x1 * x1 + y1 * y1) * std::sqrt(x2 * x2 + y2 * y2));
}

float Math_DotProduct3DNormalised(float x1, float y1, float z1, float x2, float y2, float z2) {
    float dot = ((y1 * y2) + (x1 * x2)) + (z1 * z2);
    return dot / (std::sqrt(x1 * x1 + y1 * y1 + z1 * z1) * std::sqrt(x2 * x2 + y2 * y2 + z2 * z2));
}

double Math_Random(double x) { return Random_Real(1.0) * x; }

// The bounds may come in either order: 10 and 4 give a width of 6 counted up from 4.
double Math_RandomRange(double a, double b) { return Random_Real(1.0) * std::fabs(b - a) + std::min(a, b); }

double Math_IRandom(int64_t n) {
    // Moves the bound one step away from zero so that n itself can be drawn: 5 gives 6 and -5
    // gives -6. The sum is made in double because INT64_MAX + 1 would overflow as an integer; the
    // conversion back then stops at INT64_MAX.
    double bound = static_cast<double>(n) + (n >= 0 ? 1.0 : -1.0);
    return static_cast<double>(Random_Int64Below(Math_DoubleToInt64(bound)));
}

double Math_IRandomRange(int64_t a, int64_t b) { return static_cast<double>(Random_IRandomRange(a, b)); }
