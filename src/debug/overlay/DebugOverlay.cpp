#include "debug/overlay/DebugOverlay.h"

#include "audio/builtins/SoundBuiltins.h"
#include "core/startup/RunnerSettings.h"
#include "debug/profiling/DebugTiming.h"
#include "graphics/drawing/DebugDraw.h"

void DebugOverlay_Init() { DebugTiming_Reset(); }

void DebugOverlay_BeginFrame() { DebugTiming_BeginFrame(); }

void DebugOverlay_EndFrame() {
    DebugTiming_EndFrame();
    // The debug displays of other subsystems, queued now and drawn over everything.
    const uint32_t flags = g_RunnerSettings.debugOverlayFlags;
    DebugDraw_Begin();
    if (flags & kOverlayAudioDebug) Audio_DrawSyncGroupDebug();
    Debug_FlushDrawBatch();
    DebugDraw_End();
}
