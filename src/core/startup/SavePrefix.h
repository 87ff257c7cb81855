#pragma once

#include <cstdint>
#include <string>

// The game's per-user save area, worked out once the header has named the game: under the user's
// configuration folder when the header's info flag 0x2000 asks for it, else under the data folder.
// Kept by the file sandbox (SavePaths_GetSavePrefix) once found; a restart forgets it. While the
// game has no name, or the user has no such folder, nothing is kept and the next call tries again.
// The empty text when there is none.
const std::string& Run_GetSavePrefix();

// Info flag of the header: the save area lies under the configuration folder.
inline constexpr uint32_t GAME_INFO_SAVE_IN_CONFIG = 0x2000;
