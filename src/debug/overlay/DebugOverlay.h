#pragma once

#include <cstdint>

// The debug overlay over the game: it frames the device's frames with the overlay's timing, and at
// each frame's end draws the debug displays whose flags are set in the overlay flags word
// (g_RunnerSettings.debugOverlayFlags). Main thread only.

// The bits of the overlay flags word.
inline constexpr uint32_t kOverlayFpsWindow = 0x2;
inline constexpr uint32_t kOverlayAudioWindow = 0x10;
inline constexpr uint32_t kOverlayAudioDebug = 0x20;
inline constexpr uint32_t kOverlayTextureGroupDebug = 0x80;
inline constexpr uint32_t kOverlayOn = 0x40000000;

// Once the display device exists.
void DebugOverlay_Init();
// Around the device's frame.
void DebugOverlay_BeginFrame();
void DebugOverlay_EndFrame();
