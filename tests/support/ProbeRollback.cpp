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
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <chrono>
#include <cstdlib>
#include <thread>

namespace probe {

namespace {

// random_range(low, high) as compiled code in self's event calls it.
double RandomRange(TVObjectBase* self, double low, double high) {
    int32_t id = -1;
    if (!Code_Function_IndexOf("random_range", &id)) return 0;
    RValue args[2];
    Value_InitReal(&args[0], low);
    Value_InitReal(&args[1], high);
    RValue* pointers[2] = {&args[0], &args[1]};
    RValue result;
    Value_InitUnset(&result);
    VM_CallBuiltin(self, self, result, 2, id, pointers);
    const double answer = Value_ToReal(&result);
    Value_Free(&result);
    return answer;
}

double CurrentTime() {
    RValue value;
    Value_InitUnset(&value);
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find("current_time"), ARRAY_NO_INDEX, &value);
    const double now = Value_ToReal(&value);
    Value_Free(&value);
    return now;
}

int PlayerCount() {
    int count = 0;
    const int32_t object = Object_FindByName("obj_rbplayer");
    Run_Room->ForEachActive<1>([&](CInstance* instance) {
        count += instance->objectIndex == object && !(instance->instanceFlags & INSTANCE_FLAGS_NOT_LIVE);
    });
    return count;
}

}  // namespace

void RollbackHostCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbhost_Create_0");
    g_RollbackState.playerObjectIndex = Object_FindByName("obj_rbplayer");
    if (Rollback_CreateLocalGame(2, true)) g_DebugConsole->Output("probe: rollback game created\n");
}

void RollbackHostStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbhost_Step_0");
    if (g_RollbackState.currentFrame < ROLLBACK_LAST_FRAME || NewRoom != NEW_ROOM_NONE) return;
    g_DebugConsole->Output("probe: rollback frame %d players %d\n", int(g_RollbackState.currentFrame), PlayerCount());
    NewRoom = NEW_ROOM_GAME_END;
}

void RollbackPlayerStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbplayer_Step_0");
    auto* player = static_cast<CInstance*>(self);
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
