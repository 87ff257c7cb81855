// Timer texts from milliseconds: [hours:]minutes:seconds, and ".milliseconds" when asked for.
// The milliseconds are cut, never rounded.
#include "common/GameCode.h"

#include <cmath>
#include <string>

namespace {

using namespace game;

constexpr const char* kZeroTime = "ZERO TIME?";

// The digits of a whole number, with zeros in front up to the width.
std::string Digits(const Code& code, double number, int width) {
    std::string text = code.Call<"string">(number).Text();
    for (double limit = 10; width > 1; --width, limit *= 10) {
        if (Less(number, limit)) text = "0" + text;
    }
    return text;
}

// The milliseconds within the second: the part of the time below whole seconds.
double MillisecondPart(double time) { return time - std::floor(time / 1000) * 1000; }

Value timeFormat(const Script& s) {
    const double time = s.Real(0);
    if (Less(time, 0)) return kZeroTime;
    double seconds = std::floor(time / 1000);
    double minutes = std::floor(seconds / 60);
    seconds = std::fmod(seconds, 60);
    const double hours = std::floor(minutes / 60);
    minutes = std::fmod(minutes, 60);
    std::string text = Digits(s, minutes, 2) + ":" + Digits(s, seconds, 2);
    if (Greater(hours, 0)) text = s.Call<"string">(hours).Text() + ":" + text;
    if (s.argc > 1 && s.Arg(1).Truth()) text += "." + Digits(s, std::floor(MillisecondPart(time)), 3);
    return text;
}

Value timeFormat_justMillis(const Script& s) {
    const double time = s.Real(0);
    if (Less(time, 0)) return kZeroTime;
    return Digits(s, std::floor(MillisecondPart(time)), 3);
}

GAME_SCRIPT_ASSET(timeFormat, GAME_FUNCTION(timeFormat), GAME_FUNCTION(timeFormat_justMillis));

}  // namespace
