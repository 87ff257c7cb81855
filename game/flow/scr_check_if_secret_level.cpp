// Whether a level is given by a secret-level letter rather than by a number.
#include "common/GameCode.h"
#include "flow/SecretLetters.h"

namespace {

using namespace game;

Value scr_check_if_secret_level(const Script& s) {
    const Value level = s.Arg(0);
    for (const char* letter : kSecretLetters) {
        if (Equal(level, Value(letter))) return Value(true);
    }
    return Value(false);
}

GAME_SCRIPT_ASSET(scr_check_if_secret_level, GAME_FUNCTION(scr_check_if_secret_level));

}  // namespace
