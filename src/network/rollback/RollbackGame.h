#pragma once

#include <cstdint>
#include <memory>

class Backend;

// The steps that create a local rollback game, as the game-creation builtin takes them: the
// runner's rollback flags, the session with its backend, the frame-step hook and the players.

// The runner's rollback flags, the locked settings and the random seed, and managed instances kept
// out of collisions: what creating or joining a game sets first.
void Rollback_MarkGameCreated();
// A sync test of that many players (every player in this process, every frame run twice), or a
// single-player game; false, with nothing made, for a player count the session refuses.
bool Rollback_CreateLocalGame(int32_t numPlayers, bool syncTest);
// A game of that many players on a backend of the caller's, the first of them local. The managed
// handling of destroyed instances is on.
void Rollback_CreateGameOn(std::unique_ptr<Backend> backend, int32_t numPlayers, int32_t sessionType);
