#pragma once

namespace game {

// Writes one line to the runner's console: what the game says about a fault it mends.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace game
