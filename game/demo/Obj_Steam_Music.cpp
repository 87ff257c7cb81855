// The music screen's read-out: whether the service's music player is enabled and playing, and its
// status by name, asked afresh every frame.
#include "SteamMusic.h"
#include "common/GameCode.h"

#include <string>

namespace {

using namespace game;

// Prints three lines of text on each Draw event and keeps nothing between frames. The handler sets
// font and alignment, asks for the status, finds its name in the table below, then builds the
// lines and draws them.
constexpr int kTextFont = 17;

// Pairs a status with the text shown for it; a status with no entry here is shown without a name.
constexpr struct {
    int status;
    const char* name;
} kStatuses[] = {
    {steam_music::kPlaybackUndefined, "steam_music_playback_undefined"},
    {steam_music::kPlaybackPlaying, "steam_music_playback_playing"},
    {steam_music::kPlaybackPaused, "steam_music_playback_paused"},
    {steam_music::kPlaybackIdle, "steam_music_playback_idle"},
};

void MusicDraw(const Code& code) {
    code.Call<"draw_set_font">(kTextFont);
    code.Call<"draw_set_valign">(0);
    code.Call<"draw_set_halign">(0);
    const auto text = [&](const Value& value) { return code.Call<"string">(value).Text(); };
    const Value status = code.Call<"steam_music_get_status">();
    // Stays empty when no entry matches, so the last line then ends after its label.
    std::string name;
    for (const auto& known : kStatuses) {
        if (Equal(status, Value(known.status))) {
            name = known.name;
            break;
        }
    }
    const std::string lines[] = {
        "playback_enabled: " + text(code.Call<"steam_music_is_enabled">()),
        "playback_is_playing (returns true even if is paused): " + text(code.Call<"steam_music_is_playing">()),
        "playback_status: " + name,
    };
    // With a step of 25 the lines land at y 100, 125 and 150.
    for (int line = 0; line < int(std::size(lines)); ++line) code.Call<"draw_text">(50, 100 + 25 * line, lines[line]);
}

GAME_OBJECT(Obj_Steam_Music, GAME_HANDLER(Draw_0, MusicDraw));

}  // namespace
