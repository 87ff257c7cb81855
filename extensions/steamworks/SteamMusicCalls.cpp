// The stand-in's music player: enabled, idle at start (or as the switch says), and each change of
// its status answered once.
#include "StandIn.h"

using namespace standin;

namespace {

struct MusicPlayer {
    bool enabled = true;
    int status = steam_music::kPlaybackIdle;
    double volume = 1;
};
MusicPlayer s_music;

// The music player changed state: its one answer.
void MusicChanged(int status) {
    s_music.status = status;
    Request([](int32_t map, double) { AddText(map, "event_type", "playback_status_has_changed"); });
}

}  // namespace

void standin::Music_Start() {
    s_music = MusicPlayer{};
    s_music.status = s_settings.musicStatus;
}

STEAM_FUNCTION(steam_music_is_enabled) { SetReal(result, s_music.enabled ? 1 : 0); }
STEAM_FUNCTION(steam_music_is_playing) {
    // Playing also while paused: a track is loaded.
    const bool loaded = s_music.status == steam_music::kPlaybackPlaying || s_music.status == steam_music::kPlaybackPaused;
    SetReal(result, loaded ? 1 : 0);
}
STEAM_FUNCTION(steam_music_get_status) { SetReal(result, s_music.status); }
STEAM_FUNCTION(steam_music_play) {
    MusicChanged(steam_music::kPlaybackPlaying);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_pause) {
    MusicChanged(steam_music::kPlaybackPaused);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_play_next) {
    MusicChanged(steam_music::kPlaybackPlaying);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_play_previous) {
    MusicChanged(steam_music::kPlaybackPlaying);
    SetReal(result, 1);
}
STEAM_FUNCTION(steam_music_set_volume) {
    s_music.volume = RealArg(argc, args, 0);
    SetReal(result, 1);
}
