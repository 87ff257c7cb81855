#pragma once

#include <cstdint>
#include <vector>

// The publisher's animated logo that the game's intro video shows: pixel art drawn at a small size,
// which the encoder scales by a whole number to the video's 1920 x 1080, and a short sting.
namespace videofixture {

constexpr int kArtWidth = 240, kArtHeight = 135, kArtScale = 8;
constexpr double kIntroSeconds = 4.0;

struct Rgb {
    uint8_t r, g, b;
};

// The picture at a time in seconds: kArtWidth x kArtHeight pixels, rows from the top.
void IntroLogo_Paint(double seconds, std::vector<Rgb>* art);
// The sound at a time in seconds, within -1..1.
float IntroLogo_Sting(double seconds);

}  // namespace videofixture
