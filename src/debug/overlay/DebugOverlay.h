#pragma once

#include <cstdint>

struct ImDrawData;
class OVFPSWindow;

// The debug overlay over the game: a "Debug" menu bar with the frame graph, the log and the audio
// windows drawn with Dear ImGui through the vertex batch, shown while their bits of the overlay
// flags word (g_RunnerSettings.debugOverlayFlags) are set. It frames the device's frames with the
// overlay's timing, and at each frame's end draws the debug displays whose flags are set. Main
// thread only, but for the log hook.

// The bits of the overlay flags word that the overlay itself reads; the windows carry their own.
inline constexpr uint32_t kOverlayAudioDebug = 0x20;
inline constexpr uint32_t kOverlayTextureGroups = 0x80;
inline constexpr uint32_t kOverlayOn = 0x40000000;

// Once the display device exists; the overlay then hears every console line.
void DebugOverlay_Init();
// Before the display device goes.
void DebugOverlay_Shutdown();
// Around the device's frame.
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();

// A character typed into the window, for the overlay's text fields.
void DebugOverlay_AddInputCharacter(uint32_t codePoint);
// The consoles' hook: appends a line to the log window's text. Any thread.
void DebugOverlay_AppendLog(const char* text);
// Draws ImGui's lists through the vertex batch, clipped by their rectangles.
void DebugOverlay_RenderDrawData(const ImDrawData* data);

// For tests: whether an ImGui frame is open, and the frame graph.
bool DebugOverlay_FrameOpen();
const OVFPSWindow* DebugOverlay_FpsWindow();
