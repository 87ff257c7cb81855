#pragma once

#include <cstdint>

struct CLayer;

// The instances that stand for the players of a rollback game.

// The layer player objects go on (the configured name, else "Instances"); a room without it is
// reported and gives null.
CLayer* Rollback_FindPlayerLayer();
// One player object for every player that gets one, in player order.
void Rollback_CreatePlayerObjects();
// Makes the player's object on the layer, gives it the player's variables, then runs its
// Pre-Create and Create events.
void Rollback_CreatePlayerObject(CLayer* layer, int32_t player);
// The start of managed play (Other event 77) on every instance, with its parameter struct.
void Rollback_SendStartEvent(bool firstStart, bool lateJoin);

// The Other events that carry rollback events.
inline constexpr int32_t ROLLBACK_START_EVENT = 77;
inline constexpr int32_t ROLLBACK_SESSION_EVENT = 78;
