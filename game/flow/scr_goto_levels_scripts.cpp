// Moves between levels, hubs and the credits. Each move keeps the manager's position in step with
// the room it enters, stops a replay that may be playing and enters the room through one guard: a
// position without a room leads to the super hub. The room start sets the position again from the
// room actually entered, so a fallback leaves nothing wrong behind.
#include "common/GameCode.h"

namespace {

using namespace game;

constexpr int kSuperHubWorld = 99;
constexpr int kListKind = 2;
constexpr int kCreditsMetaRoom = 6;

Value Manager(const Code& code) { return code.Get(Global<"manager">); }
Value World(const Code& code) { return code.GetOn(Manager(code), Var<"current_world">); }
Value Level(const Code& code) { return code.GetOn(Manager(code), Var<"current_level">); }
void SetPosition(const Code& code, const Value& world, const Value& level) {
    code.SetOn(Manager(code), Var<"current_world">, world);
    code.SetOn(Manager(code), Var<"current_level">, level);
}

Value WorldList(const Code& code, const Value& world) {
    return code.Call<"ds_list_find_value">(code.GetOn(Manager(code), Var<"list_worlds">), world);
}
// The room of a level of a world; undefined past the end of the world's list.
Value LevelRoom(const Code& code, const Value& world, const Value& level) {
    return code.Call<"ds_list_find_value">(WorldList(code, world), level);
}
double WorldCount(const Code& code) { return code.Call<"ds_list_size">(code.GetOn(Manager(code), Var<"list_worlds">)).Real(); }
double LevelCount(const Code& code, const Value& world) { return code.Call<"ds_list_size">(WorldList(code, world)).Real(); }

// Every move but a retry or a replay leaves the level just played.
void LeaveLevel(const Code& code) {
    code.Set(Global<"same_level">, false);
    code.CallScript<"scr_stop_replay">();
}

void SavePosition(const Code& code) {
    code.CallScript<"scr_set_current_level">();
    code.CallScript<"scr_save_savefile">();
}

// The walks count levels as numbers; a secret level's letter or a hub's world has no neighbour
// among them, so those positions lead to the super hub.
bool Walkable(const Code& code) {
    const Value world = World(code);
    return !Equal(world, Value(kSuperHubWorld)) && !code.CallScript<"scr_check_if_secret_level">(Level(code)).Truth();
}

Value room_goto_safely(const Script& s) {
    const Value room = s.Arg(0);
    if (room.IsUndefined()) {
        s.CallScript<"scr_enter_hub">(kSuperHubWorld);
    } else {
        s.Call<"room_goto">(room);
    }
    return Value();
}

Value scr_internal_room_goto_level(const Script& s) {
    const Value world = World(s), level = Level(s);
    if (s.CallScript<"scr_check_if_secret_level">(level).Truth()) {
        const Value secrets = s.Call<"ds_list_find_value">(s.GetOn(Manager(s), Var<"list_worlds_secrets">), world);
        s.CallScript<"room_goto_safely">(
            s.Call<"ds_list_find_value">(secrets, s.CallScript<"scr_convert_secret_to_number">(level)));
    } else {
        s.CallScript<"room_goto_safely">(LevelRoom(s, world, level));
    }
    return Value();
}

// The slot keeps the position being left.
Value scr_goto_level(const Script& s) {
    LeaveLevel(s);
    SavePosition(s);
    SetPosition(s, s.Arg(0), s.Arg(1));
    s.CallScript<"scr_internal_room_goto_level">();
    return Value();
}

Value scr_goto_same_level(const Script& s) {
    s.Set(Global<"same_level">, true);
    s.CallScript<"scr_stop_replay">();
    SavePosition(s);
    s.CallScript<"scr_internal_room_goto_level">();
    return Value();
}

// After the last level of a world there is no room, and the super hub is entered with the number
// past the end kept as the position.
Value scr_advance_level(const Script& s) {
    LeaveLevel(s);
    if (!Walkable(s)) return s.CallScript<"room_goto_safely">(Value());
    const Value world = World(s);
    const Value level = Level(s).Real() + 1;
    SetPosition(s, world, level);
    SavePosition(s);
    s.CallScript<"room_goto_safely">(LevelRoom(s, world, level));
    return Value();
}

// The next level in play order across the worlds, staying on the very last one; from the super hub
// the first level, without writing the slot.
Value scr_advance_level_ignore_worlds(const Script& s) {
    LeaveLevel(s);
    if (Equal(World(s), Value(kSuperHubWorld))) {
        SetPosition(s, 0, 0);
        s.CallScript<"room_goto_safely">(LevelRoom(s, 0, 0));
        return Value();
    }
    if (!Walkable(s)) return s.CallScript<"room_goto_safely">(Value());
    double world = World(s).Real(), level = Level(s).Real() + 1;
    const Value list = WorldList(s, world);
    if (!s.Call<"ds_exists">(list, kListKind).Truth() || GreaterEqual(level, LevelCount(s, world))) {
        level = 0;
        world += 1;
    }
    if (GreaterEqual(world, WorldCount(s))) {
        world = WorldCount(s) - 1;
        level = LevelCount(s, world) - 1;
    }
    SetPosition(s, world, level);
    SavePosition(s);
    s.CallScript<"room_goto_safely">(LevelRoom(s, world, level));
    return Value();
}

// The previous level in play order across the worlds, stopping at the first one.
Value scr_regress_level_ignore_worlds(const Script& s) {
    LeaveLevel(s);
    if (!Walkable(s)) return s.CallScript<"room_goto_safely">(Value());
    double world = World(s).Real(), level = Level(s).Real() - 1;
    if (Less(level, 0)) {
        world -= 1;
        if (GreaterEqual(world, 0)) level = LevelCount(s, world) - 1;
    }
    if (Less(world, 0)) {
        world = 0;
        level = 0;
    }
    SetPosition(s, world, level);
    SavePosition(s);
    s.CallScript<"room_goto_safely">(LevelRoom(s, world, level));
    return Value();
}

// The run just recorded plays back in the level entered again; nothing is saved.
Value scr_enter_same_level_but_replay(const Script& s) {
    s.Set(Global<"same_level">, true);
    s.CallScript<"scr_play_replay">();
    s.CallScript<"scr_internal_room_goto_level">();
    return Value();
}

// The hub's room start sets the level; the slot is not touched.
Value scr_enter_hub(const Script& s) {
    LeaveLevel(s);
    const Value world = s.Arg(0);
    s.SetOn(Manager(s), Var<"current_world">, world);
    if (Equal(world, Value(kSuperHubWorld))) {
        s.Call<"room_goto">(s.GetOn(Manager(s), Var<"room_super_hub">));
    } else {
        s.CallScript<"room_goto_safely">(s.Call<"ds_list_find_value">(s.GetOn(Manager(s), Var<"list_hubs">), world));
    }
    return Value();
}

Value room_goto_credits(const Script& s) {
    LeaveLevel(s);
    s.Set(Global<"credits">, false);
    s.Call<"room_goto">(s.CallScript<"scr_get_meta_room">(kCreditsMetaRoom));
    return Value();
}

GAME_SCRIPT_ASSET(scr_goto_levels_scripts, GAME_FUNCTION(scr_goto_level), GAME_FUNCTION(scr_goto_same_level),
                  GAME_FUNCTION(scr_advance_level), GAME_FUNCTION(scr_advance_level_ignore_worlds),
                  GAME_FUNCTION(scr_regress_level_ignore_worlds), GAME_FUNCTION(scr_enter_same_level_but_replay),
                  GAME_FUNCTION(scr_enter_hub), GAME_FUNCTION(room_goto_credits),
                  GAME_FUNCTION(scr_internal_room_goto_level), GAME_FUNCTION(room_goto_safely));

}  // namespace
