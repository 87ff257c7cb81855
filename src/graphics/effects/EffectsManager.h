#pragma once

#include "graphics/effects/EffectInfo.h"
#include "graphics/effects/TempSurfacePool.h"

#include <memory>
#include <string>
#include <unordered_map>

class CRoom;
class EffectInstance;
struct CLayer;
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

    // The manager's side of the rooms, defined with the layers (layers/LayerEffects.cpp).
    // Once, after loading: the internal instance that effect constructors run in, and the effect
    // instances of every room's layers.
    void Init();
    // Gives the layer the instance of its stored effect, or of the type its "effect_"/"filter_"
    // name derives; the room lists it among its effect layers.
    void CreateLayerEffect(CRoom* room, CLayer* layer);
    // Once a frame (room null: the current one): the layers' pending effect switches applied, every
    // enabled visible effect stepped once, then AdvanceFrame.
    void Update(CRoom* room = nullptr);
    // The named method of every effect-layer's host (room null: the current one), with only-visible
    // just those of visible layers.
    void BroadcastEvent(const char* name, CRoom* room, bool onlyVisible);
    // Game end: every room's layers drop their effects, the internal instance goes, and the
    // temporary surfaces are freed.
    void Reset();

    // The end of a frame: the pool's sweep, then the next frame number.
    void AdvanceFrame();
    int32_t FrameNumber() const { return frameNumber_; }
    // A pooled surface of that size, in use until released.
    int32_t GetTempSurface(int32_t width, int32_t height) { return tempSurfaces_.Get(width, height); }
    void ReleaseTempSurface(int32_t surfaceId) { tempSurfaces_.Release(surfaceId, frameNumber_); }
    int32_t TempSurfaceCount() const { return tempSurfaces_.Count(); }
    void FreeTempSurfaces() { tempSurfaces_.FreeAll(); }

private:
    std::unordered_map<std::string, std::unique_ptr<EffectInfo>> infos_;
    int32_t frameNumber_ = 0;
    int32_t lastInstanceId_ = -1;
    TVObjectBase* dummyInstance_ = nullptr;  // self of effect constructors; kept by the global container
    bool initialised_ = false;
    TempSurfacePool tempSurfaces_;
};

extern EffectsManager g_EffectsManager;

// Calls the host's member of that name (its own or inherited) when it is a method; false when it
// is none.
bool Effect_CallEvent(TVObjectBase* host, const char* name, int argc, RValue* args);

// The chunk reader of "FEDS".
bool Effects_LoadChunk(GameDataChunk& chunk);
