#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// The numeric rules behind the math builtins and the math entries that compiled code calls
// directly. Screen geometry is computed in single precision, y growing downwards, directions in
// degrees counter-clockwise on screen (0 right, 90 up).

inline constexpr double kMathPi = 3.141592653589793;
inline constexpr float kMathPiF = static_cast<float>(kMathPi);

// A result together with the error text the builtin reports (null when there is none).
struct MathResult {
    double value;
    const char* error;
};

// Double to int64 for the numeric conversions: NaN gives 0, out-of-range values saturate.
int64_t Math_DoubleToInt64(double x);

double Math_Abs(double x);
double Math_Cos(double x);
double Math_DegToRad(double x);
double Math_RadToDeg(double x);
double Math_Sign(double x);
// Ties to even; infinities, NaN and values beyond the int64 range (already whole) unchanged.
double Math_Round(double x);
double Math_Frac(double x);
double Math_Log2(double x);
double Math_LogN(double base, double x);

MathResult Math_Sqrt(double x);
// arcsin reads its argument in single precision, arccos in double.
MathResult Math_ArcSin(float x);
MathResult Math_ArcCos(double x);
MathResult Math_DArcSin(double x);
MathResult Math_DArcCos(double x);

// Trigonometry in degrees: x × π / 180 handed to the radian function; results of darctan in degrees.
double Math_DSin(double x);
double Math_DCos(double x);
double Math_DTan(double x);
double Math_DArcTan(double x);
double Math_DArcTan2(double y, double x);

// The first of equal values wins; an empty list gives 0.
size_t Math_MinIndex(std::span<const double> values);
size_t Math_MaxIndex(std::span<const double> values);
double Math_Mean(std::span<const double> values);
// The upper middle value; reorders the values. NaN orders after every number.
double Math_Median(std::span<double> values);

// Limits x to [lo, hi]; lo > hi gives hi; NaN stays NaN.
double Math_Clamp(double x, double lo, double hi);
double Math_Lerp(double a, double b, double t);

float Math_PointDistance(float x1, float y1, float x2, float y2);
float Math_PointDistance3D(float x1, float y1, float z1, float x2, float y2, float z2);
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthdirX(float len, float dir);
float Math_LengthdirY(float len, float dir);
float Math_AngleDifference(float a, float b);

double Math_DotProduct(double x1, double y1, double x2, double y2);
double Math_DotProduct3D(double x1, double y1, double z1, double x2, double y2, double z2);
// A zero vector gives NaN or an infinity.
float Math_DotProductNormalised(float x1, float y1, float x2, float y2);
float Math_DotProduct3DNormalised(float x1, float y1, float z1, float x2, float y2, float z2);

// Random draws of compiled code (the generator's rules, results as reals).
double Math_Random(double x);
double Math_RandomRange(double a, double b);
// The bound n ± 1 is formed in double precision, as compiled code expects.
double Math_IRandom(int64_t n);
double Math_IRandomRange(int64_t a, int64_t b);
