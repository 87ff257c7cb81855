/*
 * Derives an object name for each creation-code routine of a room by matching the variables the
 * routine assigns against those the objects declare. RoutineObjects looks routines up by number
 * with FindRoomCode, and a number without code reaches ObjectFor as a null pointer, so the result
 * still has one entry per number.
 */
#include "gamedata/RoomRoutines.h"

#include "gamedata/BuiltinVariables.h"

#include <algorithm>

namespace gamedata {

namespace {

const RoomCodeSource* FindRoomCode(const GameSource& game, const std::string& room, int32_t number) {
    for (const RoomCodeSource& code : game.roomCode) {
        if (code.room == room && code.number == number) return &code;
    }
    return nullptr;
}

std::string ObjectFor(const GameSource& game, const RoomCodeSource* code, const std::string& fallback) {
    // all_of is true for an empty list, so a routine without assignments takes the fallback too,
    // instead of matching the first object below.
    if (code == nullptr || std::all_of(code->assignments.begin(), code->assignments.end(), [](const RoomCodeAssignment& a) {
            return IsBuiltinInstanceVariable(a.variable);
        })) {
        return fallback;
    }
    for (const ObjectSource& o : game.objects) {
        if (std::all_of(code->assignments.begin(), code->assignments.end(), [&](const RoomCodeAssignment& a) {
                return IsBuiltinInstanceVariable(a.variable) ||
                       std::find(o.variables.begin(), o.variables.end(), a.variable) != o.variables.end();
            })) {
            return o.name;
        }
    }
    return fallback;
}

}  // namespace

std::vector<std::string> RoutineObjects(const GameSource& game, const std::string& room, int32_t routines,
                                        const std::string& fallback) {
    std::vector<std::string> objects;
    for (int32_t k = 0; k < routines; ++k) objects.push_back(ObjectFor(game, FindRoomCode(game, room, k), fallback));
    return objects;
}

}  // namespace gamedata
