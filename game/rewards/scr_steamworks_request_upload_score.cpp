// Asks for a time in ticks to be uploaded to a board as whole milliseconds, the fraction dropped.
#include "rewards/Leaderboards.h"

namespace {

using namespace game;

constexpr double kTicksPerSecond = 60;

Value scr_steamworks_request_upload_score(const Script& s) {
    // Multiplied before it is divided, so that whole seconds give whole thousands.
    const Value score = s.Call<"floor">(s.Real(1) * 1000 / kTicksPerSecond);
    s.CallScript<"scr_steamworks_create_request">(int(kUploadScore), s.CallScript<"Array">(s.Arg(0), score));
    return Value();
}

GAME_SCRIPT_ASSET(scr_steamworks_request_upload_score, GAME_FUNCTION(scr_steamworks_request_upload_score));

}  // namespace
