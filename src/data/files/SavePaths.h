#pragma once

#include <string>
#include <string_view>

// The reference folders of the file sandbox and its switch (the working folder, the third, is the
// runtime's: Runner_GetWorkingDirectory). Start-up sets them once the data file has been found;
// from then on they are only read, from any thread. The texts are kept as given, because scripts
// see them as `game_save_id` and `working_directory`.

// The save area: the only place scripts write to. The empty text means there is none yet.
const std::string& SavePaths_GetSavePrefix();
void SavePaths_SetSavePrefix(std::string_view prefix);

// The folder of the game data file, ending in '/'.
const std::string& SavePaths_GetGameDirectory();
void SavePaths_SetGameDirectory(std::string_view folder);

// Set from the game's options: paths outside the reference folders are then used unchanged.
bool SavePaths_IsSandboxDisabled();
void SavePaths_SetSandboxDisabled(bool disabled);

// The per-user folder a save area lies in: the user's data folder, or the configuration folder
// for games whose header asks for it.
enum class SaveBase { Data, Config };

// The per-user save area for a game of that name: the base folder, the name and a final '/'. The
// name is made one folder name first (separators, control bytes and the dots of "." and ".."
// become '_'). The empty text when the game has no name or the user has no such folder.
std::string SavePaths_UserSavePrefix(std::string_view gameName, SaveBase base = SaveBase::Data);
