#pragma once

#include "graphics/effects/EffectInfo.h"
#include "graphics/effects/TempSurfacePool.h"

#include <memory>
#include <string>
#include <unordered_map>

class EffectInstance;
struct GameDataChunk;
struct RValue;
struct TVObjectBase;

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

    // A new instance of the type with its host and default parameters; null when the type has no
    // shader or constructor of its target name, or is neither a filter nor an effect.
    EffectInstance* CreateEffectInstance(const std::string& name);
    // The host of an effect-instance value, else null.
    static TVObjectBase* GetFilterHost(const RValue* value);
    static bool IsEffectInstance(const RValue* value);

    // Once a frame: the pool's sweep, then the next frame number.
    void Update();
    // A pooled surface of that size, in use until released.
    int32_t GetTempSurface(int32_t width, int32_t height) { return tempSurfaces_.Get(width, height); }
    void ReleaseTempSurface(int32_t surfaceId) { tempSurfaces_.Release(surfaceId, frameNumber_); }
    int32_t TempSurfaceCount() const { return tempSurfaces_.Count(); }
    int32_t FrameNumber() const { return frameNumber_; }
    // Game end: every temporary surface freed.
    void Reset();

private:
    std::unordered_map<std::string, std::unique_ptr<EffectInfo>> infos_;
    int32_t frameNumber_ = 0;
    int32_t lastInstanceId_ = -1;
    TempSurfacePool tempSurfaces_;
};

extern EffectsManager g_EffectsManager;

// Calls the host's member of that name (its own or inherited) when it is a method; false when it
// is none.
bool Effect_CallEvent(TVObjectBase* host, const char* name, int argc, RValue* args);

// The chunk reader of "FEDS".
bool Effects_LoadChunk(GameDataChunk& chunk);
