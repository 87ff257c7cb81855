#include "support/ProbeRollback.h"

#include "core/objects/ObjectTable.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "network/RollbackState.h"
#include "network/rollback/OVSessionListener.h"
#include "network/rollback/RollbackGame.h"
#include "network/rollback/RollbackInput.h"
#include "network/rollback/RollbackPlayerInfo.h"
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
#include "support/LoopbackBackend.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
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

// The fixture the PROBE_ROLLBACK_MODE switch names: the internal create steps when unset. A
// "loopback_dir=<folder>" parameter names the loopback fixture.
bool Mode(const char* mode) {
    if (std::strcmp(mode, "loopback") == 0) return !Rollback_GetCommandLineValue("loopback_dir").empty();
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

// The loopback fixture's Create: binds a datagram socket, trades ports with the other side through
// files in the folder, then creates the two-player game on the loopback backend.
void LoopbackHostCreate() {
    const std::string folder = Rollback_GetCommandLineValue("loopback_dir");
    const int32_t side = Rollback_GetCommandLineValue("loopback_side") == "1" ? 1 : 0;
    LoopbackBackend::Options options;
    options.side = side;
    uint16_t port = 0;
    options.socket = platform::Net_BindDatagram(&port);
    const std::string mine = folder + "/side" + std::to_string(side) + ".port";
    {
        std::ofstream file(mine + ".new");
        file << port << '\n';
    }
    std::filesystem::rename(mine + ".new", mine);
    const std::string theirs = folder + "/side" + std::to_string(1 - side) + ".port";
    const auto start = std::chrono::steady_clock::now();
    while (!std::filesystem::exists(theirs) && std::chrono::steady_clock::now() - start < std::chrono::minutes(2))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::ifstream peer(theirs);
    int peerPort = 0;
    if (!options.socket.Valid() || !(peer >> peerPort) || peerPort <= 0 || peerPort > 65535) {
        g_DebugConsole->Output("probe: loopback found no peer\n");
        NewRoom = NEW_ROOM_GAME_END;
        return;
    }
    options.peerPort = uint16_t(peerPort);
    RollbackInput_DefaultDefinition();
    options.inputSize = RollbackInput_InputSize();
    // Every frame's input differs from the one before, so that a predicted frame is always wrong.
    options.script = [side, size = options.inputSize](int32_t frame, uint8_t* bytes) {
        for (int32_t i = 0; i < size; ++i) bytes[i] = uint8_t(frame * (5 + 2 * i) + side * 3 + 1);
    };
    options.checksumPath = folder + "/side" + std::to_string(side) + ".sums";
    if (Rollback_GetCommandLineValue("loopback_hold") == "1") options.holdFrom = LOOPBACK_HOLD_FRAME;
    options.deadline = start + std::chrono::minutes(4);
    options.giveUp = [] { NewRoom = NEW_ROOM_GAME_END; };
    g_RollbackState.playerObjectIndex = Object_FindByName("obj_rbplayer");
    Rollback_CreateGameOn(std::make_unique<LoopbackBackend>(Rollback_GetSessionListener(), std::move(options)), 2,
                          ROLLBACK_SESSION_SYNC_TEST);
    g_RollbackState.session->SetFrameDelay(3);
    g_DebugConsole->Output("probe: loopback side %d peer port %d\n", side, peerPort);
}

// The loopback fixture's Step: ends the game once frame LOOPBACK_LAST_FRAME is confirmed.
void LoopbackHostStep() {
    const RollbackState& state = g_RollbackState;
    if (!state.session || NewRoom != NEW_ROOM_NONE) return;
    const int32_t confirmed = state.session->GetConfirmedFrame();
    if (confirmed + 1 < LOOPBACK_LAST_FRAME) return;
    g_DebugConsole->Output("probe: loopback confirmed frame %d\n", confirmed + 1);
    NewRoom = NEW_ROOM_GAME_END;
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
    if (Mode("loopback")) return LoopbackHostCreate();
    if (Mode("builtins")) return ScriptedHostCreate(self);
    g_RollbackState.playerObjectIndex = Object_FindByName("obj_rbplayer");
    if (Rollback_CreateLocalGame(2, true)) g_DebugConsole->Output("probe: rollback game created\n");
}

void RollbackHostStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbhost_Step_0");
    if (Mode("loopback")) return LoopbackHostStep();
    if (Mode("builtins")) return ScriptedHostStep(self);
    if (g_RollbackState.currentFrame < ROLLBACK_LAST_FRAME || NewRoom != NEW_ROOM_NONE) return;
    g_DebugConsole->Output("probe: rollback frame %d players %d\n", int(g_RollbackState.currentFrame), PlayerCount());
    NewRoom = NEW_ROOM_GAME_END;
}

void RollbackPlayerStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_rbplayer_Step_0");
    auto* player = static_cast<CInstance*>(self);
    if (Mode("builtins") || Mode("loopback")) return ScriptedPlayerStep(player);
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
