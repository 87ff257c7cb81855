// The game's way to its texts: `str`, `current_locale` and `set_locale` find the localisation
// object, creating it on first use, and call its methods on it.
#include "common/Exceptions.h"
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kPolyglot = 190;
constexpr const char* kDefaultLocale = "en";

// The first instance of the localisation object; made at (0, 0), depth 0, when there is none.
Value Polyglot(const Code& code) {
    if (!code.Call<"instance_exists">(kPolyglot).Truth()) code.Call<"instance_create_depth">(0, 0, 0, kPolyglot);
    return code.Call<"instance_find">(kPolyglot, 0);
}

template <class... Args>
Value CallPolyglot(const Code& code, const VariableName& method, const Args&... args) {
    const Value polyglot = Polyglot(code);
    const std::array<Value, sizeof...(Args)> values{Value(args)...};
    return code.CallScriptValue(code.GetOn(polyglot, method), values);
}

Value str(const Script& s) {
    const Value arguments = s.Arg(1).IsUndefined() ? s.Call<"@@NewObject@@">() : s.Arg(1);
    return CallPolyglot(s, Var<"_string_lookup">, s.Arg(0), arguments);
}

Value current_locale(const Script& s) { return CallPolyglot(s, Var<"getLocale">); }

// A locale whose table cannot be read must not end the game: the texts return to the default
// locale, and the console names the file.
Value set_locale(const Script& s) {
    const Value locale = s.Arg(0);
    Try([&] { CallPolyglot(s, Var<"setLocale">, locale); },
        [&](const Value& thrown) {
            Log("%s; the texts stay in \"%s\"", s.Call<"string">(thrown).Text().c_str(), kDefaultLocale);
            Try([&] { CallPolyglot(s, Var<"setLocale">, kDefaultLocale); },
                [&](const Value& again) { Log("%s", s.Call<"string">(again).Text().c_str()); });
        });
    return Value();
}

GAME_SCRIPT_ASSET(scr_polyglot, GAME_FUNCTION(str), GAME_FUNCTION(current_locale), GAME_FUNCTION(set_locale));

}  // namespace
