#include "platform/displaydevice/SamplingReach.h"

#include "platform/displaydevice/ShaderTokens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// A pass that draws a whole layer through a shader that looks at each texel's neighbours (an
// outline) costs its samples on every pixel of the target, though the layer may hold something
// in one small corner only. Where every sample a pixel takes reads transparent black, the shader
// computes what its zero-sampled form computes, and when that form is shown to leave the target
// as it is, only the pixels whose samples can reach the layer's content need drawing.
//
// Which pixels those are is read from the shaders, and only from shapes whose meaning is certain:
// a vertex shader that places its vertices by one matrix of its constants and a pixel shader whose
// every sample is its interpolated coordinate moved by a bounded offset. Anything else leaves the
// draw whole.
namespace platform {

namespace {

// Where the uniform block opening at `at` (its `uniform` token) says its members lie: std140,
// its name, and the index of its `{`; false when it is not a plain block.
bool Block(const std::vector<std::string>& t, size_t at, std::string* name, size_t* open) {
    if (at < 4 || t[at - 4] != "layout" || t[at - 3] != "(" || t[at - 2] != "std140" || t[at - 1] != ")") return false;
    if (at + 2 >= t.size() || !ShaderTokens_IsName(t[at + 1]) || t[at + 2] != "{") return false;
    *name = t[at + 1];
    *open = at + 2;
    return true;
}

size_t Count(const std::vector<std::string>& tokens, const std::string& name) {
    return size_t(std::count(tokens.begin(), tokens.end(), name));
}

bool IsNumber(const std::string& token, double* value) {
    if (token.empty() || !(std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '.')) return false;
    char* end = nullptr;
    *value = std::strtod(token.c_str(), &end);
    return end == token.c_str() + token.size() && std::isfinite(*value);
}

bool IsInteger(const std::string& token, int* value) {
    double number = 0;
    if (token.find_first_not_of("0123456789") != std::string::npos || !IsNumber(token, &number) || number > 1e6)
        return false;
    *value = int(number);
    return true;
}

// A loop counter `for (int NAME = A; NAME <= B (or < B); ++NAME (or NAME++))` at `at` (its `for`).
bool Counter(const std::vector<std::string>& t, size_t at, SamplingReach::Counter* counter, size_t* end) {
    size_t i = at + 1;
    const auto take = [&](const char* word) { return i < t.size() && t[i] == word ? (++i, true) : false; };
    const auto integer = [&](int* value) {
        const bool negative = take("-");
        if (i >= t.size() || !IsInteger(t[i], value)) return false;
        if (negative) *value = -*value;
        ++i;
        return true;
    };
    int from = 0, to = 0;
    if (!take("(") || !take("int") || i >= t.size() || !ShaderTokens_IsName(t[i])) return false;
    const std::string name = t[i++];
    if (!take("=") || !integer(&from) || !take(";") || !take(name.c_str()) || !take("<")) return false;
    const bool through = take("=");
    if (!integer(&to) || !take(";")) return false;
    if (!((take("+") && take("+") && take(name.c_str())) || (take(name.c_str()) && take("+") && take("+"))) || !take(")"))
        return false;
    if (!through) --to;
    counter->name = name;
    counter->range = {double(std::min(from, to)), double(std::max(from, to))};
    *end = i;
    return true;
}

// Whether the token at `i` is changed where it stands: assigned, incremented or decremented.
bool Changed(const std::vector<std::string>& t, size_t i) {
    const auto at = [&](size_t k) { return k < t.size() ? t[k] : std::string(); };
    const std::string next = at(i + 1), after = at(i + 2);
    if (next == "=" && after != "=") return true;
    if ((next == "+" || next == "-") && after == next) return true;
    if (i >= 2 && (t[i - 1] == "+" || t[i - 1] == "-") && t[i - 2] == t[i - 1]) return true;
    static const char* const kCompound[] = {"+", "-", "*", "/", "%", "&", "|", "^"};
    if (after == "=" && std::find(std::begin(kCompound), std::end(kCompound), next) != std::end(kCompound)) return true;
    return (next == "<" || next == ">") && after == next && at(i + 3) == "=";
}

// Values while an offset is worked out: a scalar or a pair of ranges, or the coordinate moved by
// a pair of ranges.
struct Range {
    Interval x, y;
    bool pair = false, integral = false, coordinate = false;
};

constexpr double kLargest = 1e30;

Interval Add(Interval a, Interval b) { return {a.low + b.low, a.high + b.high}; }
Interval Negate(Interval a) { return {-a.high, -a.low}; }
Interval Multiply(Interval a, Interval b) {
    const double p[] = {a.low * b.low, a.low * b.high, a.high * b.low, a.high * b.high};
    return {*std::min_element(p, p + 4), *std::max_element(p, p + 4)};
}

class OffsetReader {
public:
    OffsetReader(const std::vector<std::string>& tokens, const SamplingReach& reach,
                 const std::function<const std::vector<uint8_t>*(unsigned)>& constants)
        : t_(tokens), reach_(reach), constants_(constants) {}

    bool Read(Range* out) { return Sum(out) && i_ == t_.size(); }

private:
    bool Take(const char* word) { return i_ < t_.size() && t_[i_] == word ? (++i_, true) : false; }

    bool Sum(Range* out) {
        if (!Product(out)) return false;
        while (i_ < t_.size() && (t_[i_] == "+" || t_[i_] == "-")) {
            const bool minus = t_[i_++] == "-";
            Range right;
            if (!Product(&right) || (minus && right.coordinate)) return false;
            if (minus) right = Negated(right);
            if (!Combine(out, right, [](Interval a, Interval b) { return Add(a, b); }, true)) return false;
        }
        return true;
    }
    bool Product(Range* out) {
        if (!Unary(out)) return false;
        while (i_ < t_.size() && (t_[i_] == "*" || t_[i_] == "/")) {
            const bool divide = t_[i_++] == "/";
            Range right;
            if (!Unary(&right) || out->coordinate || right.coordinate) return false;
            if (divide) {
                // Whole-number division rounds toward zero, which a range of quotients can miss.
                if (out->integral && right.integral) return false;
                for (Interval* part : {&right.x, &right.y}) {
                    if (!(part->low > 0 || part->high < 0)) return false;
                    *part = {1 / part->high, 1 / part->low};
                }
            }
            if (!Combine(out, right, Multiply, false)) return false;
        }
        return true;
    }
    bool Unary(Range* out) {
        if (Take("-")) {
            if (!Unary(out) || out->coordinate) return false;
            *out = Negated(*out);
            return true;
        }
        if (Take("+")) return Unary(out) && !out->coordinate;
        return Primary(out);
    }
    bool Primary(Range* out) {
        if (i_ >= t_.size()) return false;
        const std::string& word = t_[i_++];
        double number = 0;
        if (IsNumber(word, &number)) {
            *out = Scalar({number, number}, word.find_first_of(".eE") == std::string::npos);
            return true;
        }
        if (word == "(") return Sum(out) && Take(")");
        if (word == "float") {
            if (!Take("(") || !Sum(out) || !Take(")") || out->pair || out->coordinate) return false;
            out->integral = false;
            return true;
        }
        if (word == "vec2") {
            Range x, y;
            if (!Take("(") || !Sum(&x) || x.pair || x.coordinate) return false;
            y = x;
            if (Take(",") && (!Sum(&y) || y.pair || y.coordinate)) return false;
            if (!Take(")")) return false;
            *out = Range{x.x, y.x, true, false, false};
            return true;
        }
        if (word == reach_.coordinate) {
            *out = Range{{0, 0}, {0, 0}, true, false, true};
            return true;
        }
        for (const auto& counter : reach_.counters)
            if (counter.name == word) {
                *out = Scalar(counter.range, true);
                return true;
            }
        for (const auto& constant : reach_.constants) {
            if (constant.name != word) continue;
            const std::vector<uint8_t>* bytes = constants_(constant.slot);
            float value = 0;
            if (!bytes || size_t(constant.byte) + sizeof value > bytes->size()) return false;
            std::memcpy(&value, bytes->data() + constant.byte, sizeof value);
            if (!std::isfinite(value)) return false;
            *out = Scalar({value, value}, false);
            return true;
        }
        return false;
    }

    static Range Scalar(Interval value, bool integral) { return Range{value, value, false, integral, false}; }
    static Range Negated(Range r) {
        r.x = Negate(r.x);
        r.y = Negate(r.y);
        return r;
    }
    // `out` op `right`, a scalar standing for a pair of itself; the coordinate may only be moved.
    template <class Op>
    static bool Combine(Range* out, const Range& right, Op op, bool moves) {
        if ((out->coordinate || right.coordinate) && !moves) return false;
        if ((out->coordinate || right.coordinate) && (!out->pair || !right.pair)) return false;
        out->x = op(out->x, right.x);
        out->y = op(out->y, right.y);
        // The shader works in 32-bit floats: a value near their limit may be infinite there.
        for (double value : {out->x.low, out->x.high, out->y.low, out->y.high})
            if (!(std::fabs(value) <= kLargest)) return false;
        out->pair = out->pair || right.pair;
        out->integral = out->integral && right.integral;
        out->coordinate = out->coordinate || right.coordinate;
        return true;
    }

    const std::vector<std::string>& t_;
    const SamplingReach& reach_;
    const std::function<const std::vector<uint8_t>*(unsigned)>& constants_;
    size_t i_ = 0;
};

}  // namespace

SamplingReach SamplingReach_Read(const std::string& pixelText) {
    SamplingReach reach;
    std::vector<std::string> t;
    if (!ShaderTokens_Expanded(pixelText, &t)) return {};
    std::vector<std::string> samplers, inputs;
    std::vector<size_t> headers;  // the tokens of the counters' loop headers
    for (size_t i = 0; i < t.size(); ++i) {
        // A parameter passed out could change any name it is given.
        if (t[i] == "inout" || t[i] == "row_major") return {};
        if (t[i] == "out" && i > 0 && t[i - 1] != ";" && t[i - 1] != "}") return {};
        if (t[i] == "in" && i + 3 < t.size() && t[i + 1] == "vec2" && t[i + 3] == ";") inputs.push_back(t[i + 2]);
        if (t[i] == "uniform" && i + 3 < t.size() && t[i + 1] == "sampler2D" && t[i + 3] == ";") samplers.push_back(t[i + 2]);
        std::string block;
        size_t open = 0;
        unsigned slot = 0;
        if (t[i] == "uniform" && Block(t, i, &block, &open) && std::sscanf(block.c_str(), "PSConstants%u", &slot) == 1 &&
            block == "PSConstants" + std::to_string(slot) && slot < D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT) {
            // Scalar floats lie four bytes apart from the block's start until any other member.
            unsigned byte = 0;
            for (size_t m = open + 1; m + 2 < t.size() && t[m] == "float" && ShaderTokens_IsName(t[m + 1]) && t[m + 2] == ";"; m += 3, byte += 4)
                reach.constants.push_back({t[m + 1], slot, byte});
        }
        SamplingReach::Counter counter;
        size_t end = 0;
        if (t[i] == "for" && Counter(t, i, &counter, &end)) {
            reach.counters.push_back(counter);
            for (size_t k = i; k < end; ++k) headers.push_back(k);
        }
    }
    // A name stands for one value only when nothing else declares it; a counter only while its
    // own header alone changes it.
    const auto declaredOnce = [&](const std::string& name) {
        size_t declared = 0;
        for (size_t i = 1; i < t.size(); ++i)
            if (t[i] == name && (ShaderTokens_IsName(t[i - 1]) || t[i - 1] == "]") && t[i - 1] != "return") ++declared;
        return declared == 1;
    };
    for (const auto& counter : reach.counters) {
        if (!declaredOnce(counter.name)) return {};
        for (size_t i = 0; i < t.size(); ++i)
            if (t[i] == counter.name && Changed(t, i) && std::find(headers.begin(), headers.end(), i) == headers.end()) return {};
    }
    std::erase_if(reach.constants, [&](const auto& constant) { return !declaredOnce(constant.name); });

    size_t calls = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) {
        if (t[i] != "texture" || t[i + 1] != "(") continue;
        // texture ( SAMPLER , coordinate... )
        if (i + 3 >= t.size() || std::find(samplers.begin(), samplers.end(), t[i + 2]) == samplers.end() || t[i + 3] != ",")
            return {};
        size_t close = i + 4;
        std::vector<std::string> argument;
        for (int depth = 1; close < t.size(); ++close) {
            if (t[close] == "(") ++depth;
            if (t[close] == ")" && --depth == 0) break;
            if (t[close] == "," && depth == 1) return {};  // a bias
            argument.push_back(t[close]);
        }
        if (close >= t.size() || argument.empty()) return {};
        // The coordinate is the one input named in the first call.
        if (reach.coordinate.empty()) {
            for (const std::string& word : argument)
                if (std::find(inputs.begin(), inputs.end(), word) != inputs.end()) reach.coordinate = word;
            if (reach.coordinate.empty() || !declaredOnce(reach.coordinate)) return {};
        }
        reach.offsets.push_back(std::move(argument));
        ++calls;
    }
    // A sampler named anywhere else than its declaration and these calls is read some other way
    // (another function, passed on), which is not known.
    size_t named = 0;
    for (const std::string& sampler : samplers) named += Count(t, sampler) - 1;
    if (calls == 0 || named != calls) return {};
    return reach;
}

bool SamplingReach_Offsets(const SamplingReach& reach,
                           const std::function<const std::vector<uint8_t>*(unsigned slot)>& constants, Interval* u,
                           Interval* v) {
    if (reach.coordinate.empty()) return false;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    *u = *v = {kInf, -kInf};
    for (const std::vector<std::string>& offset : reach.offsets) {
        Range range;
        if (!OffsetReader(offset, reach, constants).Read(&range) || !range.coordinate) return false;
        for (double value : {range.x.low, range.x.high, range.y.low, range.y.high})
            if (!std::isfinite(value)) return false;
        *u = {std::min(u->low, range.x.low), std::max(u->high, range.x.high)};
        *v = {std::min(v->low, range.y.low), std::max(v->high, range.y.high)};
    }
    return true;
}

VertexPlacement VertexPlacement_Read(const std::string& vertexText) {
    std::vector<std::string> t;
    if (!ShaderTokens_Expanded(vertexText, &t) || Count(t, "row_major") != 0) return {};
    // A member of it (`gl_Position.y`) is a token of its own.
    if (std::count_if(t.begin(), t.end(), [](const std::string& w) { return w.rfind("gl_Position", 0) == 0; }) != 1) return {};
    const size_t at = size_t(std::find(t.begin(), t.end(), "gl_Position") - t.begin());
    // gl_Position = M [ k ] * vec4 ( position , 1.0 ) ;
    const char* const shape[] = {"gl_Position", "=", nullptr, "[", nullptr, "]", "*", "vec4", "(", nullptr, ",", nullptr, ")", ";"};
    if (at + std::size(shape) > t.size()) return {};
    for (size_t k = 0; k < std::size(shape); ++k)
        if (shape[k] && t[at + k] != shape[k]) return {};
    const std::string& matrix = t[at + 2];
    int index = 0;
    double one = 0;
    if (!IsInteger(t[at + 4], &index) || !IsNumber(t[at + 11], &one) || one != 1 || !ShaderTokens_IsName(t[at + 9]))
        return {};
    // The matrix array is the first member of its block: mat4 M [ n ] ;
    for (size_t i = 0; i < t.size(); ++i) {
        std::string block;
        size_t open = 0;
        unsigned slot = 0;
        if (t[i] != "uniform" || !Block(t, i, &block, &open) || std::sscanf(block.c_str(), "VSConstants%u", &slot) != 1 ||
            block != "VSConstants" + std::to_string(slot) || slot >= D3D11_COMMONSHADER_CONSTANT_BUFFER_API_SLOT_COUNT)
            continue;
        int count = 0;
        if (open + 6 < t.size() && t[open + 1] == "mat4" && t[open + 2] == matrix && t[open + 3] == "[" &&
            IsInteger(t[open + 4], &count) && t[open + 5] == "]" && t[open + 6] == ";" && index < count &&
            Count(t, matrix) == 2)
            return {t[at + 9], slot, unsigned(64 * index)};
    }
    return {};
}

namespace {

// One corner of a polygon being clipped: clip position and coordinate together, as both are
// linear over the triangle.
struct Corner {
    double value[6];
};

// The part of a convex polygon where value[axis] * sign >= limit * sign.
std::vector<Corner> Clipped(const std::vector<Corner>& polygon, int axis, double limit, double sign) {
    std::vector<Corner> out;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const Corner& a = polygon[i];
        const Corner& b = polygon[(i + 1) % polygon.size()];
        const double da = (a.value[axis] - limit) * sign, db = (b.value[axis] - limit) * sign;
        if (da >= 0) out.push_back(a);
        if ((da >= 0) != (db >= 0)) {
            const double f = da / (da - db);
            Corner c;
            for (int k = 0; k < 6; ++k) c.value[k] = a.value[k] + (b.value[k] - a.value[k]) * f;
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

bool SamplingReach_Covered(const std::vector<ClipCorner>& corners, Interval u, Interval v,
                           const D3D11_VIEWPORT& viewport, D3D11_RECT* area) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    double left = kInf, top = kInf, right = -kInf, bottom = -kInf;
    for (size_t first = 0; first + 3 <= corners.size(); first += 3) {
        std::vector<Corner> polygon;
        for (size_t k = first; k < first + 3; ++k) {
            const ClipCorner& c = corners[k];
            for (double value : {c.clip[0], c.clip[1], c.clip[2], c.clip[3], c.uv[0], c.uv[1]})
                if (!std::isfinite(value)) return false;
            if (!(c.clip[3] > 0)) return false;
            polygon.push_back({{c.clip[0], c.clip[1], c.clip[2], c.clip[3], c.uv[0], c.uv[1]}});
        }
        if (std::isfinite(u.low)) polygon = Clipped(polygon, 4, u.low, 1);
        if (std::isfinite(u.high)) polygon = Clipped(polygon, 4, u.high, -1);
        if (std::isfinite(v.low)) polygon = Clipped(polygon, 5, v.low, 1);
        if (std::isfinite(v.high)) polygon = Clipped(polygon, 5, v.high, -1);
        for (const Corner& c : polygon) {
            const double x = viewport.TopLeftX + (c.value[0] / c.value[3] + 1) * 0.5 * viewport.Width;
            const double y = viewport.TopLeftY + (1 - c.value[1] / c.value[3]) * 0.5 * viewport.Height;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (!(left <= right) || !(top <= bottom)) {
        *area = {};
        return true;
    }
    const auto edge = [](double at) { return int32_t(std::clamp(at, -16384.0, 16384.0)); };
    *area = {edge(std::floor(left) - 1), edge(std::floor(top) - 1), edge(std::ceil(right) + 1), edge(std::ceil(bottom) + 1)};
    return true;
}

}  // namespace platform
