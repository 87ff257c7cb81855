#pragma once

// Installs what skeletons need of the running game: instance events with event_data, the
// game-speed clock's rate and the game rate. Called when a game's data is loaded.
void InstanceSkeleton_Init();
