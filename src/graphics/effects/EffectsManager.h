#pragma once

#include "graphics/effects/EffectInfo.h"

#include <memory>
#include <string>
#include <unordered_map>

struct GameDataChunk;

// The owner of the effect infos, by type name. Main thread only.
class EffectsManager {
public:
    // "FEDS": every entry's info text parsed and entered under the entry's name. False, with
    // nothing entered, for a chunk whose count, offsets or texts leave the file.
    bool LoadChunk(GameDataChunk& chunk);
    // The info of that name: entered before, else read (once) from the global variable named after
    // the type with "_info" appended, else made from the name. Never null; infos live as long as
    // the manager.
    EffectInfo* GetEffectInfo(const std::string& name);
    // Forgets every info (a new data file, tests).
    void FreeInfos() { infos_.clear(); }

private:
    std::unordered_map<std::string, std::unique_ptr<EffectInfo>> infos_;
};

extern EffectsManager g_EffectsManager;

// The chunk reader of "FEDS".
bool Effects_LoadChunk(GameDataChunk& chunk);
