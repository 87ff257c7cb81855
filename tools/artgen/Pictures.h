#pragma once

#include "gamedata/Images.h"

#include <cstdint>

// The large pictures of the game's title, credits and save menu, too big to draw as text maps.
namespace artgen {

// The game's name as its logo: the title's (shown at a quarter of its size) and the credits'.
gamedata::Image TitleLogo();
gamedata::Image CreditsLogo();
// The studio's planet with its ring beside the studio's name.
gamedata::Image StudioLogo();
// The credits' closing picture: the tower on its hill under the moon, and the apprentice on the
// near hill holding up a glowing potion.
gamedata::Image CreditsScene();
// The title's night: its sky in bands with streaks of cloud; its starfield, stars of three
// brightnesses and a few that twinkle as crosses over the dark; and the rampart in front, merlons
// along its top and courses of shaded stone below.
gamedata::Image TitleSky();
gamedata::Image TitleStars();
gamedata::Image TitleRampart();
// A save slot's card in its colour: a rounded plate with an inset border, corner studs and a potion
// on its header band.
gamedata::Image SaveCard(uint32_t colour);

}  // namespace artgen
