#include "support/ProbeRollback.h"

#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "network/RollbackState.h"
#include "network/rollback/RollbackGame.h"
#include "network/rollback/RollbackInput.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/VMCall.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace probe {

namespace {

// A builtin called as compiled code in self's event calls it; the caller frees the answer. The
// arguments are the caller's to free too.
RValue CallBuiltin(TVObjectBase* self, const char* name, std::vector<RValue> args = {}) {
    RValue result;
    Value_InitUnset(&result);
    int32_t id = -1;
    if (!Code_Function_IndexOf(name, &id)) return result;
    std::vector<RValue*> pointers;
    for (RValue& arg : args) pointers.push_back(&arg);
    VM_CallBuiltin(self, self, result, int(args.size()), id, pointers.data());
    for (RValue& arg : args) Value_Free(&arg);
    return result;
}

RValue Real(double value) {
    RValue real;
    Value_InitReal(&real, value);
    return real;
}

double RealAnswer(TVObjectBase* self, const char* name, std::vector<RValue> args) {
    RValue answer = CallBuiltin(self, name, std::move(args));
    const double real = Value_ToReal(&answer);
    Value_Free(&answer);
    return real;
}

// random_range(low, high) as compiled code in self's event calls it.
double RandomRange(TVObjectBase* self, double low, double high) {
    return RealAnswer(self, "random_range", {Real(low), Real(high)});
}

double ReadVariable(const char* name) {
    RValue value;
    Value_InitUnset(&value);
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), ARRAY_NO_INDEX, &value);
    const double real = Value_ToReal(&value);
    Value_Free(&value);
    return real;
}

double CurrentTime() { return ReadVariable("current_time"); }

// The fixture the PROBE_ROLLBACK_MODE switch names: the internal create steps when unset.
bool Mode(const char* mode) {
    const char* chosen = std::getenv("PROBE_ROLLBACK_MODE");
    return chosen && std::strcmp(chosen, mode) == 0;
}

// The member's real value, 0 when the struct has no such member.
double MemberReal(const RValue& value, const char* name) {
    if (Value_Kind(&value) != VALUE_OBJECT || !value.object || !value.object->HasMemberByName(name)) return 0;
    return Value_ToReal(value.object->FindMemberByName(name));
}

std::string MemberText(const RValue& value, const char* name) {
    if (Value_Kind(&value) != VALUE_OBJECT || !value.object || !value.object->HasMemberByName(name)) return {};
    const RValue* member = value.object->FindMemberByName(name);
    return Value_Kind(member) == VALUE_STRING && member->str && member->str->text ? member->str->text : "";
}

int PlayerCount() {
    int count = 0;
    const int32_t object = Object_FindByName("obj_rbplayer");
    Run_Room->ForEachActive<1>([&](CInstance* instance) {
        count += instance->objectIndex == object && !(instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE);
    });
    return count;
}

// The builtins fixture's Create: player object, input definition and a manual start, a two-player
// sync test, then the start.
void ScriptedHostCreate(TVObjectBase* self) {
    CallBuiltin(self, "rollback_define_player", {Real(Object_FindByName("obj_rbplayer"))});
    RValue definition;
    Value_InitUnset(&definition);
    Struct_Create(&definition);
    definition.object->AddReal("left", 37, 0);
    definition.object->AddReal("right", 39, 0);
    definition.object->AddReal("up", 38, 0);
    definition.object->AddReal("down", 40, 0);
    CallBuiltin(self, "rollback_define_input", {definition});
    CallBuiltin(self, "rollback_use_manual_start");
    CallBuiltin(self, "rollback_create_game", {Real(2)});
    CallBuiltin(self, "rollback_start_game");
    g_DebugConsole->Output("probe: rollback game created\n");
}

// The builtins fixture's Step: once the last frame has run, what player 1's information says, then
// the game is left and ended.
void ScriptedHostStep(TVObjectBase* self) {
    const int frame = int(ReadVariable("rollback_current_frame"));
    if (frame < ROLLBACK_SCRIPTED_LAST_FRAME || NewRoom != NEW_ROOM_NONE) return;
    RValue info = CallBuiltin(self, "rollback_get_info", {Real(1)});
    const double sprite = MemberReal(info, "player_avatar_sprite");
    g_DebugConsole->Output("probe: rollback info %s %s %dx%d\n", MemberText(info, "player_name").c_str(),
                           MemberText(info, "player_type").c_str(),
                           int(RealAnswer(self, "sprite_get_width", {Real(sprite)})),
                           int(RealAnswer(self, "sprite_get_height", {Real(sprite)})));
    Value_Free(&info);
    g_DebugConsole->Output("probe: rollback frame %d players %d\n", frame, PlayerCount());
    CallBuiltin(self, "rollback_leave_game");
    NewRoom = NEW_ROOM_GAME_END;
}

// The builtins fixture's player Step: moves by its own input, read without naming the player.
// With PROBE_ROLLBACK_DRIFT set, it also keeps a count that lives outside the game state, so a
// replayed frame writes a different one.
void ScriptedPlayerStep(CInstance* player) {
    RValue input = CallBuiltin(player, "rollback_get_input");
    const double step = RandomRange(player, 1, 3);
    player->x += float((MemberReal(input, "right") - MemberReal(input, "left")) * step);
    player->y += float((MemberReal(input, "down") - MemberReal(input, "up")) * step);
    Value_Free(&input);
    static int outside = 0;
    if (std::getenv("PROBE_ROLLBACK_DRIFT")) player->AddReal("drift", ++outside, 0);
}

}  // namespace

void RollbackHostCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbhost_Create_0");
    if (Mode("builtins")) return ScriptedHostCreate(self);
    g_RollbackState.playerObjectIndex = Object_FindByName("obj_rbplayer");
    if (Rollback_CreateLocalGame(2, true)) g_DebugConsole->Output("probe: rollback game created\n");
}

void RollbackHostStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbhost_Step_0");
    if (Mode("builtins")) return ScriptedHostStep(self);
    if (g_RollbackState.currentFrame < ROLLBACK_LAST_FRAME || NewRoom != NEW_ROOM_NONE) return;
    g_DebugConsole->Output("probe: rollback frame %d players %d\n", int(g_RollbackState.currentFrame), PlayerCount());
    NewRoom = NEW_ROOM_GAME_END;
}

void RollbackPlayerStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbplayer_Step_0");
    auto* player = static_cast<CInstance*>(self);
    if (Mode("builtins")) return ScriptedPlayerStep(player);
    const RValue* idValue = player->FindMemberByName("player_id");
    const int32_t id = idValue ? int32_t(Value_ToReal(idValue)) : 0;
    const ByteBuffer& inputs = RollbackInput_SavedInputs();
    const int32_t at = id * RollbackInput_InputSize();
    const uint8_t bits = at >= 0 && at < inputs.size() ? inputs.data()[at] : 0;
    const double step = RandomRange(self, 1, 3);
    player->x += float((bits & 1) ? step : -step);
    player->y += float((bits & 2) ? step : -step);
    if (std::getenv("PROBE_ROLLBACK_CLOCK")) {
        // current_time counts whole milliseconds, and a replay follows its frame within one: the
        // step lets a millisecond pass first, so that no two of its reads agree.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        player->x += float(CurrentTime());
    }
}

}  // namespace probe
