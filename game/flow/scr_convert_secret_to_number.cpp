// The number of a secret level's letter; any other value comes back as it was given.
#include "common/GameCode.h"
#include "flow/SecretLetters.h"

#include <iterator>

namespace {

using namespace game;

Value scr_convert_secret_to_number(const Script& s) {
    const Value level = s.Arg(0);
    for (int i = 0; i < int(std::size(kSecretLetters)); ++i) {
        if (Equal(level, Value(kSecretLetters[i]))) return Value(i);
    }
    return level;
}

GAME_SCRIPT_ASSET(scr_convert_secret_to_number, GAME_FUNCTION(scr_convert_secret_to_number));

}  // namespace
