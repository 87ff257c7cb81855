/*
 * Keeps the room order and last ids that loading hands over. Room_GetOrder returns a reference to
 * the stored list, so later loads and clears show through it.
 */
#include "core/services/Rooms.h"

namespace {
std::vector<int32_t> s_roomOrder;
int32_t s_lastInstanceId = 0;
int32_t s_lastTileId = 0;
}  // namespace

void Room_Init() { s_roomOrder.clear(); }

bool Room_LoadChunk(GameDataChunk& /*chunk*/) { return true; }

void Room_LoadOrder(const std::vector<int32_t>& order) { s_roomOrder = order; }

const std::vector<int32_t>& Room_GetOrder() { return s_roomOrder; }

void Room_FreeAll() { s_roomOrder.clear(); }

void Instance_SetLastId(int32_t id) { s_lastInstanceId = id; }

void Tile_SetLastId(int32_t id) { s_lastTileId = id; }
