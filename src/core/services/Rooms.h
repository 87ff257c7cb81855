#pragma once

#include <cstdint>
#include <vector>

struct GameDataChunk;

// The least of the room table and the instance ids that loading calls, until rooms are built: the
// "ROOM" chunk is accepted and not read; the room order and the last ids are kept.

void Room_Init();
bool Room_LoadChunk(GameDataChunk& chunk);
void Room_LoadOrder(const std::vector<int32_t>& order);
const std::vector<int32_t>& Room_GetOrder();
void Room_FreeAll();
void Instance_SetLastId(int32_t id);
void Tile_SetLastId(int32_t id);
