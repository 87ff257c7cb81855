#pragma once

#include <cstdint>
#include <vector>

class CRoom;
struct GameDataChunk;

// The rooms of the game by index, and the order in which the game walks them.

// Empties the table and the order; also installs how the runtime finds the running room.
void Room_Init();
// The "ROOM" chunk: every room record. False for a damaged or impossible room.
bool Room_LoadChunk(GameDataChunk& chunk);
void Room_LoadOrder(const std::vector<int32_t>& order);
const std::vector<int32_t>& Room_GetOrder();
// Whether the game has a room to start in: a non-empty order naming only existing rooms. Reports
// what is wrong on the debug console.
bool Room_CheckOrder();
// Deletes the running rooms, then every room and the order.
void Room_FreeAll();

CRoom* Room_Get(int32_t index);  // null outside the table
bool Room_Exists(int32_t index);
int32_t Room_Count();
// The entries of the table that hold a room; a deleted room leaves an empty one.
int32_t Room_CountExisting();
// "<undefined>" for no such room.
const char* Room_GetName(int32_t index);
// The first room of that exact name; -1 when none.
int32_t Room_Find(const char* name);
int32_t Room_First();  // -1 for an empty order
int32_t Room_Last();
// The rooms after and before the room in the order; -1 when the order has fewer than 2 rooms or
// does not hold the room.
int32_t Room_Next(int32_t room);
int32_t Room_Previous(int32_t room);
// A new empty room named "__newroom" with its index; returns the index.
int32_t Room_Add();
// A new room with the room's settings and copies of its records; -1 when the index names no room.
int32_t Room_Duplicate(int32_t index);
// Makes the target a copy of the source, its placed-instance records included; no instance is made.
// False unless both exist.
bool Room_Assign(int32_t target, int32_t source);
