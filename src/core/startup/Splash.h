#pragma once

#include <cstdint>

// The splash image: "splash.png" among the game's files, shown letterboxed over black while the
// game starts. Main thread only.

// The share of the window's width left blank on the left and on the right, and of its height at
// the top and at the bottom, when the image is shown whole at its own aspect. None when either
// height is 0.
struct SplashBars {
    float horizontal;
    float vertical;
};
SplashBars Splash_Letterbox(float windowWidth, float windowHeight, float imageWidth, float imageHeight);

// Whether the game's files hold "splash.png".
bool Splash_IsPresent();
// Steps 0, 1, ... add the image, letterboxed over the whole window, to the vertex batch of the
// frame begun; every call after the first of the process then waits 500 ms. The image is read and
// made a texture once; an image that cannot be read or decoded draws nothing and waits nothing. A
// negative step lets go of the image and its texture.
void Splash_Show(int32_t step);

// The "Splash!" step of start-up: unless headless, five frames of the splash image, when there is
// one, with linear filtering.
void Runner_ShowSplash();
