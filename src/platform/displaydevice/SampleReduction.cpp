#include "platform/displaydevice/SampleReduction.h"

#include "platform/displaydevice/ShaderTokens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

// The shader is worked out channel by channel. A channel is a number known to lie within a range,
// a channel of an input or of a texture's sample at an input, such a sample times the input's same
// channel, or unknown. Numbers are worked out in double and widened by far more than any rounding
// of the driver, so a result is only taken as one value when every operand was one float and the
// operation's exact result is a float too, or when it is the floor of a range that lies between
// two whole numbers: the 8-bit values a shader reads from a one-colour texture, whatever way the
// driver turns them into numbers, then give the same whole numbers as in exact arithmetic.
namespace platform {

namespace {

using Tokens = std::vector<std::string>;

struct Channel {
    enum Kind { kUnknown, kNumber, kInput, kTexel, kProduct } kind = kUnknown;
    double low = 0, high = 0;
    bool exact = false;  // a number that is the one float `low`
    std::string input;   // kInput, kProduct: the input read
    int inputIndex = 0;
    std::string sampler, coordinate;  // kTexel, kProduct: texture(sampler, coordinate)
    int texelIndex = 0;
};
using Value = std::vector<Channel>;  // one to four channels

// Relative and absolute room for the driver's rounding, texel conversion and filtering.
constexpr double kRoom = 1e-5;
constexpr double kTiny = 1e-30;

Channel Number(double low, double high) {
    Channel c;
    if (!std::isfinite(low) || !std::isfinite(high)) return c;
    c.kind = Channel::kNumber;
    c.low = low - std::fabs(low) * kRoom - kTiny;
    c.high = high + std::fabs(high) * kRoom + kTiny;
    return c;
}

// `value` itself when it is a float; a range about it otherwise.
Channel Exactly(double value) {
    if (!std::isfinite(value) || double(float(value)) != value) return Number(value, value);
    Channel c;
    c.kind = Channel::kNumber;
    c.low = c.high = value;
    c.exact = true;
    return c;
}

bool Is(const Channel& c, double value) { return c.kind == Channel::kNumber && c.exact && c.low == value; }

Channel Arithmetic(char op, const Channel& a, const Channel& b) {
    if (a.kind == Channel::kNumber && b.kind == Channel::kNumber) {
        // Zero times a finite number is a zero, whatever its sign.
        if (op == '*' && (Is(a, 0) || Is(b, 0))) return Exactly(0);
        double low = 0, high = 0;
        if (op == '+' || op == '-') {
            low = op == '+' ? a.low + b.low : a.low - b.high;
            high = op == '+' ? a.high + b.high : a.high - b.low;
        } else {
            if (op == '/' && b.low <= 0 && b.high >= 0) return {};
            const auto apply = [op](double x, double y) { return op == '*' ? x * y : x / y; };
            const double corners[] = {apply(a.low, b.low), apply(a.low, b.high), apply(a.high, b.low),
                                      apply(a.high, b.high)};
            low = *std::min_element(std::begin(corners), std::end(corners));
            high = *std::max_element(std::begin(corners), std::end(corners));
        }
        // A quotient is one value only by a power of two, which the driver cannot round otherwise.
        int exponent = 0;
        const bool exactOp = op != '/' || (b.exact && std::frexp(b.low, &exponent) == 0.5);
        return a.exact && b.exact && exactOp ? Exactly(low) : Number(low, high);
    }
    if ((op == '+' || op == '-') && Is(b, 0)) return a;
    if (op == '+' && Is(a, 0)) return b;
    if ((op == '*' || op == '/') && Is(b, 1)) return a;
    if (op == '*' && Is(a, 1)) return b;
    if (op == '*') {
        const Channel* texel = a.kind == Channel::kTexel ? &a : b.kind == Channel::kTexel ? &b : nullptr;
        const Channel* input = a.kind == Channel::kInput ? &a : b.kind == Channel::kInput ? &b : nullptr;
        if (texel && input) {
            Channel product = *texel;
            product.kind = Channel::kProduct;
            product.input = input->input;
            product.inputIndex = input->inputIndex;
            return product;
        }
    }
    return {};
}

// Each channel of a and b, a one-channel value standing for all; empty when the sizes differ.
template <class F>
Value Channelwise(const Value& a, const Value& b, F f) {
    if (a.empty() || b.empty() || (a.size() != b.size() && a.size() != 1 && b.size() != 1)) return {};
    Value out(std::max(a.size(), b.size()));
    for (size_t i = 0; i < out.size(); ++i) out[i] = f(a[a.size() == 1 ? 0 : i], b[b.size() == 1 ? 0 : i]);
    return out;
}

int SwizzleIndex(char c) {
    for (const char* set : {"xyzw", "rgba", "stpq"})
        if (const char* at = std::strchr(set, c); at && c) return int(at - set);
    return -1;
}

// The channels `letters` picks; empty when one is out of reach.
Value Swizzled(const Value& v, const std::string& letters) {
    if (letters.empty() || letters.size() > 4) return {};
    Value out;
    for (char c : letters) {
        const int i = SwizzleIndex(c);
        if (i < 0 || size_t(i) >= v.size()) return {};
        out.push_back(v[size_t(i)]);
    }
    return out;
}

int TypeSize(const std::string& type) {
    if (type == "float") return 1;
    if (type == "vec2") return 2;
    if (type == "vec3") return 3;
    if (type == "vec4") return 4;
    return 0;
}

// A float literal; a whole number without a point is an int, whose arithmetic differs.
bool NumberToken(const std::string& t, double* value) {
    if (t.empty() || !std::isdigit(static_cast<unsigned char>(t[0])) || t.find('.') == std::string::npos) return false;
    std::string digits = t;
    if (digits.back() == 'f' || digits.back() == 'F') digits.pop_back();
    char* end = nullptr;
    const float f = std::strtof(digits.c_str(), &end);
    if (end != digits.c_str() + digits.size() || !std::isfinite(f)) return false;
    *value = f;  // the literal as the compiler takes it: the float nearest it
    return true;
}

class Reader {
public:
    Reader(const Tokens& tokens, const std::function<const std::vector<uint8_t>*(unsigned)>& constants,
           const std::function<bool(const std::string&, HeldTexel*)>& held)
        : t_(tokens), constants_(constants), held_(held) {}

    bool Read(SampleReduction* reduction) {
        for (const std::string& t : t_)
            if (t == "discard" || t.rfind("gl_", 0) == 0) return false;
        while (at_ < t_.size())
            if (!TopLevel()) return false;
        if (!written_ || written_->size() != 4) return false;
        const Channel& first = (*written_)[0];
        if (first.kind != Channel::kProduct) return false;
        for (int i = 0; i < 4; ++i) {
            const Channel& c = (*written_)[size_t(i)];
            if (c.kind != Channel::kProduct || c.texelIndex != i || c.inputIndex != i || c.sampler != first.sampler ||
                c.coordinate != first.coordinate || c.input != first.input)
                return false;
        }
        *reduction = {first.sampler, first.coordinate, first.input};
        return true;
    }

private:
    const std::string& Peek(size_t ahead = 0) const {
        static const std::string kEnd;
        return at_ + ahead < t_.size() ? t_[at_ + ahead] : kEnd;
    }
    bool Take(const char* token) {
        if (Peek() != token) return false;
        ++at_;
        return true;
    }

    bool TopLevel() {
        if (Take(";")) return true;
        if (Peek() == "layout") return Block();
        if (Take("uniform")) {
            if (Peek() != "sampler2D" || !ShaderTokens_IsName(Peek(1)) || Peek(2) != ";") return false;
            samplers_.push_back(Peek(1));
            at_ += 3;
            return true;
        }
        if (Peek() == "in" || Peek() == "out") {
            const bool input = Peek() == "in";
            const int size = TypeSize(Peek(1));
            if (size == 0 || !ShaderTokens_IsName(Peek(2)) || Peek(3) != ";" || Known(Peek(2))) return false;
            if (input) {
                Value v = Value(size_t(size));
                for (int i = 0; i < size; ++i) {
                    v[size_t(i)].kind = Channel::kInput;
                    v[size_t(i)].input = Peek(2);
                    v[size_t(i)].inputIndex = i;
                }
                names_[Peek(2)] = v;
            } else {
                if (!output_.empty() || size != 4) return false;
                output_ = Peek(2);
            }
            at_ += 4;
            return true;
        }
        if (Peek() == "const") return Declaration();
        if (Peek() == "void" && Peek(1) == "main" && Peek(2) == "(") return Main();
        return false;
    }

    // A std140 block of the pixel constants without an instance name: its leading scalars and
    // vectors take their values from the buffer's bytes.
    bool Block() {
        unsigned slot = 0;
        if (Peek(1) != "(" || Peek(2) != "std140" || Peek(3) != ")" || Peek(4) != "uniform" ||
            std::sscanf(Peek(5).c_str(), "PSConstants%u", &slot) != 1 || Peek(6) != "{")
            return false;
        at_ += 7;
        const std::vector<uint8_t>* bytes = constants_(slot);
        size_t byte = 0;
        bool laidOut = true;  // members past one of another kind lie where this reading does not follow
        while (Peek() != "}") {
            const int size = TypeSize(Peek());
            if (size == 0 || !ShaderTokens_IsName(Peek(1)) || Peek(2) != ";") {
                laidOut = false;
                while (at_ < t_.size() && Peek() != ";" && Peek() != "}") ++at_;
                if (!Take(";")) return false;
                continue;
            }
            const size_t align = size == 1 ? 4 : size == 2 ? 8 : 16;
            byte = (byte + align - 1) / align * align;
            Value v = Value(size_t(size));
            for (int i = 0; i < size; ++i) {
                float f = 0;
                if (laidOut && bytes && byte + size_t(i + 1) * 4 <= bytes->size()) {
                    std::memcpy(&f, bytes->data() + byte + size_t(i) * 4, 4);
                    if (std::isfinite(f)) v[size_t(i)] = Exactly(f);
                }
            }
            if (Known(Peek(1))) return false;
            names_[Peek(1)] = v;
            byte += size_t(size) * 4;
            at_ += 3;
        }
        ++at_;
        return Take(";");
    }

    bool Known(const std::string& name) const {
        return names_.count(name) || std::find(samplers_.begin(), samplers_.end(), name) != samplers_.end() ||
               name == output_;
    }

    // `[const] type name = value ;`
    bool Declaration() {
        Take("const");
        const int size = TypeSize(Peek());
        if (size == 0 || !ShaderTokens_IsName(Peek(1)) || Peek(2) != "=" || Known(Peek(1))) return false;
        const std::string name = Peek(1);
        at_ += 3;
        Value v = Expression();
        if (v.size() == 1 && size > 1) v.assign(size_t(size), v[0]);
        if (v.size() != size_t(size) || !Take(";")) return false;
        names_[name] = v;
        return true;
    }

    bool Main() {
        at_ += 3;
        Take("void");
        if (!Take(")") || !Take("{")) return false;
        while (!Take("}")) {
            if (at_ >= t_.size()) return false;
            if (TypeSize(Peek()) || Peek() == "const") {
                if (!Declaration()) return false;
                continue;
            }
            // The output written, once.
            if (Peek() != output_ || Peek(1) != "=" || written_) return false;
            at_ += 2;
            written_ = Expression();
            if (!Take(";")) return false;
        }
        return at_ == t_.size();
    }

    Value Expression() { return Operations([this] { return Term(); }, "+", "-"); }
    Value Term() { return Operations([this] { return Unary(); }, "*", "/"); }

    // Operands joined by either of two operators, from the left.
    template <class Operand>
    Value Operations(Operand operand, const char* one, const char* other) {
        Value v = operand();
        while (!v.empty() && (Peek() == one || Peek() == other)) {
            const char op = Peek()[0];
            ++at_;
            v = Channelwise(v, operand(), [op](const Channel& a, const Channel& b) { return Arithmetic(op, a, b); });
        }
        return v;
    }

    Value Unary() {
        if (Take("-")) {
            Value v = Unary();
            for (Channel& c : v) {
                if (c.kind != Channel::kNumber) c = {};
                const double low = c.low;
                c.low = -c.high;
                c.high = -low;
            }
            return v;
        }
        Value v = Primary();
        // A swizzle after a closing bracket stands apart: `texture(...).rgb`.
        if (!v.empty() && Peek() == "." && ShaderTokens_IsName(Peek(1))) {
            v = Swizzled(v, Peek(1));
            at_ += 2;
        }
        return v;
    }

    Value Primary() {
        if (Take("(")) {
            Value v = Expression();
            return Take(")") ? v : Value{};
        }
        const std::string token = Peek();
        double number = 0;
        if (NumberToken(token, &number)) {
            ++at_;
            return {Exactly(number)};
        }
        if (!ShaderTokens_IsName(token)) return {};
        ++at_;
        if (Peek() == "(") return Call(token);
        const size_t dot = token.find('.');
        const auto found = names_.find(token.substr(0, dot));
        if (found == names_.end()) return {};
        return dot == std::string::npos ? found->second : Swizzled(found->second, token.substr(dot + 1));
    }

    // The arguments of a call, its bracket taken.
    std::vector<Value> Arguments() {
        std::vector<Value> arguments;
        if (!Take("(")) return {};
        if (Take(")")) return arguments;
        for (;;) {
            arguments.push_back(Expression());
            if (arguments.back().empty()) return {};
            if (Take(")")) return arguments;
            if (!Take(",")) return {};
        }
    }

    Value Call(const std::string& name) {
        if (name == "texture") return Sample();
        std::vector<Value> args = Arguments();
        if (args.empty()) return {};
        if (const int size = TypeSize(name)) {
            Value v;
            for (const Value& a : args) v.insert(v.end(), a.begin(), a.end());
            if (v.size() == 1) v.assign(size_t(size), v[0]);
            return v.size() == size_t(size) ? v : Value{};
        }
        const auto numbers = [](const Value& v) {
            return std::all_of(v.begin(), v.end(), [](const Channel& c) { return c.kind == Channel::kNumber; });
        };
        if (!std::all_of(args.begin(), args.end(), numbers)) {
            // Unknown channels stay unknown: what the output needs must not come from here.
            return Value(args[0].size());
        }
        const auto range = [](double low, double high, bool exact) { return exact ? Exactly(low) : Number(low, high); };
        if ((name == "floor" || name == "abs") && args.size() == 1) {
            Value v = args[0];
            for (Channel& c : v) {
                if (name == "floor") {
                    const double low = std::floor(c.low), high = std::floor(c.high);
                    c = range(low, high, low == high);
                } else {
                    const double low = c.low <= 0 && c.high >= 0 ? 0 : std::min(std::fabs(c.low), std::fabs(c.high));
                    c = range(low, std::max(std::fabs(c.low), std::fabs(c.high)), c.exact);
                }
            }
            return v;
        }
        const auto lower = [&](const Channel& a, const Channel& b) {
            return range(std::min(a.low, b.low), std::min(a.high, b.high), a.exact && b.exact);
        };
        const auto upper = [&](const Channel& a, const Channel& b) {
            return range(std::max(a.low, b.low), std::max(a.high, b.high), a.exact && b.exact);
        };
        if (name == "min" && args.size() == 2) return Channelwise(args[0], args[1], lower);
        if (name == "max" && args.size() == 2) return Channelwise(args[0], args[1], upper);
        if (name == "clamp" && args.size() == 3) return Channelwise(Channelwise(args[0], args[1], upper), args[2], lower);
        return {};
    }

    // texture(sampler, coordinate): a held texture's values, or the channels of a sample taken
    // at an input as it is.
    Value Sample() {
        if (!Take("(")) return {};
        const std::string sampler = Peek();
        if (std::find(samplers_.begin(), samplers_.end(), sampler) == samplers_.end() || Peek(1) != ",") return {};
        at_ += 2;
        const Value coordinate = Expression();
        if (coordinate.size() != 2 || !Take(")")) return {};
        HeldTexel texel;
        Value v(4);
        if (held_(sampler, &texel)) {
            for (size_t i = 0; i < 4; ++i) v[i] = Number(texel.low[i] / 255.0, texel.high[i] / 255.0);
            return v;
        }
        const Channel& u = coordinate[0];
        if (u.kind != Channel::kInput || u.inputIndex != 0 || coordinate[1].kind != Channel::kInput ||
            coordinate[1].inputIndex != 1 || coordinate[1].input != u.input || names_.at(u.input).size() != 2)
            return v;
        for (int i = 0; i < 4; ++i) {
            v[size_t(i)].kind = Channel::kTexel;
            v[size_t(i)].sampler = sampler;
            v[size_t(i)].coordinate = u.input;
            v[size_t(i)].texelIndex = i;
        }
        return v;
    }

    const Tokens& t_;
    const std::function<const std::vector<uint8_t>*(unsigned)>& constants_;
    const std::function<bool(const std::string&, HeldTexel*)>& held_;
    size_t at_ = 0;
    std::map<std::string, Value> names_;
    std::vector<std::string> samplers_;
    std::string output_;
    std::optional<Value> written_;
};

}  // namespace

bool SampleReduction_Tokens(const std::string& pixelText, std::vector<std::string>* tokens) {
    // Defines only of one token for another, nothing continued or pasted.
    return pixelText.find('\\') == std::string::npos && ShaderTokens_Expanded(pixelText, tokens);
}

bool SampleReduction_Read(const std::vector<std::string>& tokens,
                          const std::function<const std::vector<uint8_t>*(unsigned slot)>& constants,
                          const std::function<bool(const std::string& sampler, HeldTexel* texel)>& held,
                          SampleReduction* reduction) {
    return !tokens.empty() && Reader(tokens, constants, held).Read(reduction);
}

namespace {

// Whether the bytes a slot holds now are those remembered.
bool SameConstants(const std::function<const std::vector<uint8_t>*(unsigned slot)>& constants, unsigned slot,
                   const std::optional<std::vector<uint8_t>>& remembered) {
    const std::vector<uint8_t>* bytes = constants(slot);
    return bytes ? remembered && *remembered == *bytes : !remembered;
}

std::optional<HeldTexel> HeldNow(const std::function<bool(const std::string& sampler, HeldTexel* texel)>& held,
                                 const std::string& sampler) {
    HeldTexel texel;
    return held(sampler, &texel) ? std::optional(texel) : std::nullopt;
}

}  // namespace

bool SampleReduction_ReadRemembered(const std::vector<std::string>& tokens,
                                    const std::function<const std::vector<uint8_t>*(unsigned slot)>& constants,
                                    const std::function<bool(const std::string& sampler, HeldTexel* texel)>& held,
                                    SampleReductionMemo* memo, SampleReduction* reduction) {
    const bool same =
        memo->read &&
        std::all_of(memo->constants.begin(), memo->constants.end(),
                    [&](const auto& asked) { return SameConstants(constants, asked.first, asked.second); }) &&
        std::all_of(memo->held.begin(), memo->held.end(),
                    [&](const auto& asked) { return HeldNow(held, asked.first) == asked.second; });
    if (!same) {
        *memo = {};
        const auto told = [&](unsigned slot) {
            const std::vector<uint8_t>* bytes = constants(slot);
            memo->constants.emplace_back(slot, bytes ? std::optional(*bytes) : std::nullopt);
            return bytes;
        };
        const auto toldHeld = [&](const std::string& sampler, HeldTexel* texel) {
            memo->held.emplace_back(sampler, HeldNow(held, sampler));
            if (memo->held.back().second) *texel = *memo->held.back().second;
            return memo->held.back().second.has_value();
        };
        memo->found = SampleReduction_Read(tokens, told, toldHeld, &memo->reduction);
        memo->read = true;
    }
    *reduction = memo->reduction;
    return memo->found;
}

}  // namespace platform
