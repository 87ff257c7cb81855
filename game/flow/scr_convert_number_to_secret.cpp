// The letter of a secret level's number; any other value comes back as it was given.
#include "common/GameCode.h"
#include "flow/SecretLetters.h"

#include <iterator>

namespace {

using namespace game;

Value scr_convert_number_to_secret(const Script& s) {
    const Value number = s.Arg(0);
    for (int i = 0; i < int(std::size(kSecretLetters)); ++i) {
        if (Equal(number, Value(i))) return Value(kSecretLetters[i]);
    }
    return number;
}

GAME_SCRIPT_ASSET(scr_convert_number_to_secret, GAME_FUNCTION(scr_convert_number_to_secret));

}  // namespace
