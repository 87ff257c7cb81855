#include "platform/displaydevice/SampleFactor.h"

#include "platform/displaydevice/ShaderTokens.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>

namespace platform {

namespace {

using Tokens = std::vector<std::string>;

bool SamplerName(const std::string& t) {
    return t.rfind("PSTexture", 0) == 0 && t.size() > 9 &&
           std::all_of(t.begin() + 9, t.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// How many tokens name `name`, a part of it (`name.a`) too.
size_t Named(const Tokens& tokens, const std::string& name) {
    return size_t(std::count_if(tokens.begin(), tokens.end(), [&name](const std::string& t) {
        return t == name || (t.size() > name.size() && t.compare(0, name.size(), name) == 0 && t[name.size()] == '.');
    }));
}

// A number that is finite as a float.
bool FiniteNumber(std::string t) {
    if (t.empty() || !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')) return false;
    if (t.back() == 'f' || t.back() == 'F' || t.back() == 'u' || t.back() == 'U') t.pop_back();
    char* end = nullptr;
    const float value = std::strtof(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(value);
}

// The source's tokens with its defines put in place; false for a define of anything but a
// sampler's name or a line continued, which could hide what a name stands for.
bool Preprocessed(const std::string& text, Tokens* tokens) {
    std::map<std::string, std::string> defines;
    if (text.find('\\') != std::string::npos || !ShaderTokens_Expanded(text, tokens, &defines)) return false;
    return std::all_of(defines.begin(), defines.end(), [](const auto& define) { return SamplerName(define.second); });
}

// The index of the mark closing the one opened at `open`; tokens.size() when unclosed.
size_t Closing(const Tokens& tokens, size_t open) {
    int depth = 0;
    for (size_t i = open; i < tokens.size(); ++i) {
        if (tokens[i] == "(" || tokens[i] == "[" || tokens[i] == "{") ++depth;
        if ((tokens[i] == ")" || tokens[i] == "]" || tokens[i] == "}") && --depth == 0) return i;
    }
    return tokens.size();
}

// Whether `name` is declared `qualifier type name ;` at the top level.
bool DeclaredAs(const Tokens& tokens, const char* qualifier, const char* type, const std::string& name) {
    for (size_t i = 0; i + 3 < tokens.size(); ++i)
        if (tokens[i] == qualifier && (!type || tokens[i + 1] == type) && tokens[i + 2] == name && tokens[i + 3] == ";")
            return true;
    return false;
}

// A pixel input named nowhere else as a declaration (that would hide it).
bool PlainInput(const Tokens& tokens, const std::string& name) {
    if (!DeclaredAs(tokens, "in", nullptr, name)) return false;
    for (size_t i = 2; i < tokens.size(); ++i)
        if (tokens[i] == name && tokens[i - 2] != "in" && ShaderTokens_IsName(tokens[i - 1]) && tokens[i - 1] != "return")
            return false;
    return true;
}

// A local of `main`, at its top level, declared `float name = condition ? number : number ;` and
// named nowhere else but at `use`.
bool SelectedNumber(const Tokens& tokens, const std::string& name, size_t use, size_t mainOpen, size_t mainClose) {
    if (Named(tokens, name) != 2) return false;
    size_t at = 0;
    while (at < tokens.size() && (tokens[at] != name || at == use)) ++at;
    if (at < mainOpen + 2 || at >= mainClose || tokens[at - 1] != "float" || tokens[at + 1] != "=") return false;
    const std::string& before = tokens[at - 2];
    if (before != ";" && before != "{" && before != "}") return false;
    size_t end = at + 2;
    while (end < mainClose && tokens[end] != ";") {
        const std::string& t = tokens[end];
        if (t == "{" || t == "}" || t == "?" || t == ":") break;
        ++end;
    }
    return end > at + 2 && end + 4 < mainClose && tokens[end] == "?" && FiniteNumber(tokens[end + 1]) &&
           tokens[end + 2] == ":" && FiniteNumber(tokens[end + 3]) && tokens[end + 4] == ";";
}

}  // namespace

bool SampleFactor_Read(const std::string& text, SampleFactor* factor) {
    Tokens tokens;
    if (!Preprocessed(text, &tokens)) return false;
    // Nothing else writes a colour, and `main` is one.
    for (const std::string& t : tokens)
        if (t.rfind("gl_Frag", 0) == 0 && t != "gl_FragCoord") return false;
    // `texture` is the built-in one, not a function of the shader's own.
    for (size_t i = 1; i < tokens.size(); ++i)
        if (tokens[i] == "texture" && ShaderTokens_IsName(tokens[i - 1]) && tokens[i - 1] != "return") return false;
    if (std::count(tokens.begin(), tokens.end(), "main") != 1 || std::count(tokens.begin(), tokens.end(), "out") != 1)
        return false;
    const size_t main = size_t(std::find(tokens.begin(), tokens.end(), "main") - tokens.begin());
    if (main == 0 || tokens[main - 1] != "void" || main + 3 >= tokens.size() || tokens[main + 1] != "(") return false;
    size_t mainOpen = main + 2;
    if (tokens[mainOpen] == "void") ++mainOpen;
    if (tokens[mainOpen] != ")" || tokens[mainOpen + 1] != "{") return false;
    ++mainOpen;
    const size_t mainClose = Closing(tokens, mainOpen);
    if (mainClose == tokens.size()) return false;

    const size_t out = size_t(std::find(tokens.begin(), tokens.end(), "out") - tokens.begin());
    if (out + 3 >= tokens.size() || tokens[out + 1] != "vec4" || !ShaderTokens_IsName(tokens[out + 2]) || tokens[out + 3] != ";")
        return false;
    const std::string& output = tokens[out + 2];
    if (Named(tokens, output) != 2) return false;
    size_t set = mainOpen + 1;
    while (set < mainClose && tokens[set] != output) ++set;
    if (set >= mainClose || set + 1 >= mainClose || tokens[set + 1] != "=") return false;
    // A statement of its own at the top of `main`, which every run reaches.
    const std::string& before = tokens[set - 1];
    if (before != ";" && before != "{" && before != "}") return false;
    int depth = 0;
    for (size_t i = mainOpen + 1; i < set; ++i) {
        if (tokens[i] == "{") ++depth;
        if (tokens[i] == "}") --depth;
        if (tokens[i] == "return") return false;
    }
    if (depth != 0) return false;

    // The value's factors, split where a `*` stands outside brackets.
    std::vector<std::pair<size_t, size_t>> factors;
    size_t from = set + 2, end = from;
    for (int nested = 0; end < mainClose && !(nested == 0 && tokens[end] == ";"); ++end) {
        const std::string& t = tokens[end];
        if (t == "(" || t == "[") ++nested;
        if (t == ")" || t == "]") --nested;
        if (nested == 0 && t == "*") {
            factors.emplace_back(from, end);
            from = end + 1;
        }
    }
    if (end >= mainClose) return false;
    factors.emplace_back(from, end);
    // The first: `texture ( sampler , ... )` as it is.
    const auto [first, firstEnd] = factors.front();
    if (firstEnd < first + 5 || tokens[first] != "texture" || tokens[first + 1] != "(" ||
        Closing(tokens, first + 1) != firstEnd - 1 || tokens[first + 3] != ",")
        return false;
    const std::string& sampler = tokens[first + 2];
    if (!DeclaredAs(tokens, "uniform", "sampler2D", sampler)) return false;
    SampleFactor read{sampler, {}};
    for (size_t f = 1; f < factors.size(); ++f) {
        const auto [at, after] = factors[f];
        if (after != at + 1) return false;
        const std::string& t = tokens[at];
        if (FiniteNumber(t)) continue;
        if (!ShaderTokens_IsName(t)) return false;
        if (PlainInput(tokens, t)) {
            if (std::find(read.inputs.begin(), read.inputs.end(), t) == read.inputs.end()) read.inputs.push_back(t);
            continue;
        }
        if (!SelectedNumber(tokens, t, at, mainOpen, mainClose)) return false;
    }
    *factor = std::move(read);
    return true;
}

}  // namespace platform
