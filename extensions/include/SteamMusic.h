#pragma once

// The music player's playback states as the online service numbers them: what
// steam_music_get_status answers, shared by the game's code and the service's offline stand-in.
namespace steam_music {

inline constexpr int kPlaybackUndefined = 0;
inline constexpr int kPlaybackPlaying = 1;
inline constexpr int kPlaybackPaused = 2;
inline constexpr int kPlaybackIdle = 3;

}  // namespace steam_music
