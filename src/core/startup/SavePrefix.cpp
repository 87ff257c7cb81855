/*
 * Works out the save prefix when the stored one is empty and the game has a name, then logs and
 * stores it. While it stays stored, calls return it without logging again.
 */
#include "core/startup/SavePrefix.h"

#include "core/datafile/GameData.h"
#include "data/files/SavePaths.h"
#include "runtime/diagnostics/Console.h"

const std::string& Run_GetSavePrefix() {
    const std::string& cached = SavePaths_GetSavePrefix();
    if (!cached.empty() || g_GameData.gameName.empty()) return cached;
    const SaveBase base = (g_GameData.infoFlags & GAME_INFO_SAVE_IN_CONFIG) ? SaveBase::Config : SaveBase::Data;
    const std::string prefix = SavePaths_UserSavePrefix(g_GameData.gameName, base);
    if (prefix.empty()) return cached;
    StartupLog->Output("SavePrePend = %s\n", prefix.c_str());
    SavePaths_SetSavePrefix(prefix);
    return SavePaths_GetSavePrefix();
}
