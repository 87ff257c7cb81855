/*
 * Builds two tables of builtin variables, each row a name with a getter and a setter, and
 * registers them. The plain rows come from templates: a record function picks the room, background
 * slot or view slot inside Run_Room, a member pointer picks the field, and AsReal and Store
 * convert between the field's type and the script's number. Rows with a derived value or a side
 * effect have functions of their own. Run_Room is looked up at each access and may be null, so the
 * room-backed functions test it first.
 */
#include "core/variables/BuiltinGlobals.h"
#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomCommands.h"
#include "core/rooms/RoomTable.h"
#include "core/rooms/RoomTransitions.h"
#include "core/variables/RunnerGlobals.h"
#include "core/services/Drawing.h"
#include "core/services/Layers.h"
#include "simulation/FrameClock.h"
#include "layers/Background.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Double.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/memory/MemoryManager.h"

namespace {

// Colours are int32 to scripts: a colour written as -1 reads back as -1.
double AsReal(uint32_t field) { return int32_t(field); }
// The field's declared type picks the overload, here and in Store, so a table row only has to name
// the member.
double AsReal(int32_t field) { return field; }
double AsReal(float field) { return field; }
double AsReal(bool field) { return field ? 1 : 0; }

// How a write reaches a field: flags are set by a rounded number of 1 or more, integers take the
// rounded number, floats the number itself.
void Store(bool& field, double number) { field = Variable_RoundToInt32(number) >= 1; }
void Store(int32_t& field, double number) { field = Variable_RoundToInt32(number); }
// The signed result is cast bit for bit: -1 is stored as 0xFFFFFFFF, which AsReal turns back into
// -1.
void Store(uint32_t& field, double number) { field = uint32_t(Variable_RoundToInt32(number)); }
// Narrowed to single precision, so a number such as 0.1 reads back slightly changed.
void Store(float& field, double number) { field = float(number); }

// The 8 background and view slots: any other index, negative ones too, is slot 0.
static_assert(ROOM_BACKGROUND_COUNT == ROOM_VIEW_COUNT);
// The unsigned cast lets one comparison catch both ends: -1 becomes 4294967295, fails the test and
// gives slot 0, just as 8 does.
uint32_t Slot(int32_t arrayIndex) {
    const uint32_t slot = uint32_t(arrayIndex);
    return slot < ROOM_VIEW_COUNT ? slot : 0;
}

// The record of the running room that a row reads and writes.
CRoom* RoomRecord(CRoom* room, int32_t) { return room; }
// Slot bounds the script's index, so neither this lookup nor the one for views can leave its
// array.
RoomBackground* BackgroundRecord(CRoom* room, int32_t index) { return &room->backgrounds[Slot(index)]; }
RoomView* ViewRecord(CRoom* room, int32_t index) { return &room->views[Slot(index)]; }

// kNoRoom is the answer while no room runs. It is -1 unless a row asks for another value, as
// view_camera does with 0.
template <auto kRecord, auto kField, int kNoRoom = -1>
bool GetField(CInstance*, int32_t index, RValue* result) {
    if (!Run_Room) return Variable_ResultReal(result, kNoRoom);
    return Variable_ResultReal(result, AsReal(kRecord(Run_Room, index)->*kField));
}

// Without a room a write stores nothing; a change of a view's rectangle, port or angle is
// announced to the drawing code all the same.
template <auto kRecord, auto kField, bool kMarksViewDirty = false>
bool SetField(CInstance*, int32_t index, const RValue* value) {
    // The record is found anew for each write, so no pointer into a room outlives a room change.
    if (Run_Room) Store(kRecord(Run_Room, index)->*kField, Value_ToReal(value));
    if constexpr (kMarksViewDirty) GR_Set_View_Dirty();
    return true;
}

// RoomRecord ignores the index, so a room row gives the same field whatever array index the script
// uses.
template <auto kField>
constexpr BuiltinVariableRow RoomRow(const char* name) {
    return {name, GetField<RoomRecord, kField>, SetField<RoomRecord, kField>};
}

template <auto kField>
constexpr BuiltinVariableRow BackgroundRow(const char* name) {
    return {name, GetField<BackgroundRecord, kField>, SetField<BackgroundRecord, kField>};
}

// The dirty flag comes before the no-room value, so a row that needs only the latter must still
// spell out false first. The no-room value reaches the getter alone, the flag the setter alone.
template <auto kField, bool kMarksViewDirty = false, int kNoRoom = -1>
constexpr BuiltinVariableRow ViewRow(const char* name) {
    return {name, GetField<ViewRecord, kField, kNoRoom>, SetField<ViewRecord, kField, kMarksViewDirty>};
}

// Room order and transitions.
bool GetRoom(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Run_RoomIndex); }
// Only passes the request on: Run_RoomIndex, which GetRoom reads, is not assigned here.
bool SetRoom(CInstance*, int32_t, const RValue* value) {
    Command_RoomGoto(Variable_RoundToInt32(Value_ToReal(value)));
    return true;
}

bool GetRoomFirst(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Room_First()); }
bool GetRoomLast(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, Room_Last()); }

bool GetTransitionKind(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, g_GameState.transitionKind); }
// Transitions are not drawn: a kind is taken, then dropped again with a note on the console.
bool SetTransitionKind(CInstance*, int32_t, const RValue* value) {
    g_GameState.transitionKind = Variable_RoundToInt32(Value_ToReal(value));
    g_DebugConsole->Output(
        "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n");
    g_GameState.transitionKind = 0;
    return true;
}

// Reads as 0 and accepts any write without storing it, so a script that assigns the steps carries
// on without an error.
bool GetTransitionSteps(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, 0); }
bool SetTransitionSteps(CInstance*, int32_t, const RValue*) { return true; }

// Caption and speed.
bool GetRoomCaption(CInstance*, int32_t, RValue* result) {
    // Releases what the result held before a new string is put in its place.
    Value_Free(result);
    Value_InitString(result, Run_Room && Run_Room->caption ? Run_Room->caption : "");
    return true;
}

// A value that is not a string clears the caption to null, which GetRoomCaption then reads back as
// an empty text.
bool SetRoomCaption(CInstance*, int32_t, const RValue* value) {
    if (!Run_Room) return true;
    char* caption = nullptr;
    if (Value_Kind(value) == VALUE_STRING)
        caption = MemoryManager_StrDup(value->str && value->str->text ? value->str->text : "", __FILE__, __LINE__);
    // The room owns its caption as a memory-manager text, so the old one is freed before its
    // pointer is replaced. The new text is a copy, independent of the script's string.
    MemoryManager_Free(Run_Room->caption);
    Run_Room->caption = caption;
    return true;
}

bool GetRoomSpeed(CInstance*, int32_t, RValue* result) { return Variable_ResultReal(result, GameSpeedClock.GetFPS()); }

// Version-2 games run at the game-speed clock's rate; older ones at the room's own speed, which
// takes the number cut toward zero once its rounding has passed the check.
bool SetRoomSpeed(CInstance*, int32_t, const RValue* value) {
    const double speed = Value_ToReal(value);
    // Tested after rounding: 0.4 rounds to 0 and is refused, which leaves the current speed as it
    // was.
    if (Variable_RoundToInt32(speed) <= 0) {
        Error_ReportText("Trying to set the room speed to a value <= 0.");
        return false;
    }
    // For 30.7 the check sees 31; the clock then receives 30.7 itself, while an older game's room
    // stores 30. An older game without a room stores nothing and still succeeds.
    if (g_GameData.version2)
        GameSpeedClock.SetFPS(speed);
    else if (Run_Room)
        Run_Room->speed = Double_TruncToInt32(speed);
    return true;
}

// The size of the background asset that a slot shows; 0 for a slot showing none.
template <auto kDimension>
bool GetBackgroundSize(CInstance*, int32_t index, RValue* result) {
    // Without a room the size is 0, not the -1 that the templated rows give.
    if (!Run_Room) return Variable_ResultReal(result, 0);
    // The slot holds only an asset index; the size belongs to the asset, which is why both size
    // rows are read-only.
    const CBackground* background = Background_Get(Run_Room->backgrounds[Slot(index)].index);
    return Variable_ResultReal(result, background ? background->*kDimension : 0);
}

// The number itself lives in g_GameState, not in the room; the room only decides whether it is
// shown or replaced by -1.
bool GetViewCurrent(CInstance*, int32_t, RValue* result) {
    return Variable_ResultReal(result, Run_Room ? g_GameState.viewCurrent : -1);
}

// A null setter marks a read-only row.
constexpr BuiltinVariableRow kRoomOrderRows[] = {
    {"room", GetRoom, SetRoom},
    {"room_first", GetRoomFirst, nullptr},
    {"room_last", GetRoomLast, nullptr},
    {"transition_kind", GetTransitionKind, SetTransitionKind},
    {"transition_steps", GetTransitionSteps, SetTransitionSteps},
};

// Both spellings of the colour rows name the same field, so a write through one is seen through
// the other. A view row passes true when its field is part of the rectangle, port or angle; a new
// row of that kind needs it too, or the drawing code is not told of the change.
constexpr BuiltinVariableRow kRoomViewsBackgroundsRows[] = {
    RoomRow<&CRoom::width>("room_width"),
    RoomRow<&CRoom::height>("room_height"),
    {"room_caption", GetRoomCaption, SetRoomCaption},
    {"room_speed", GetRoomSpeed, SetRoomSpeed},
    RoomRow<&CRoom::persistent>("room_persistent"),
    RoomRow<&CRoom::colour>("background_color"),
    RoomRow<&CRoom::showColour>("background_showcolor"),
    RoomRow<&CRoom::colour>("background_colour"),
    RoomRow<&CRoom::showColour>("background_showcolour"),
    BackgroundRow<&RoomBackground::visible>("background_visible"),
    BackgroundRow<&RoomBackground::foreground>("background_foreground"),
    BackgroundRow<&RoomBackground::index>("background_index"),
    BackgroundRow<&RoomBackground::x>("background_x"),
    BackgroundRow<&RoomBackground::y>("background_y"),
    {"background_width", GetBackgroundSize<&CBackground::width>, nullptr},
    {"background_height", GetBackgroundSize<&CBackground::height>, nullptr},
    BackgroundRow<&RoomBackground::htiled>("background_htiled"),
    BackgroundRow<&RoomBackground::vtiled>("background_vtiled"),
    BackgroundRow<&RoomBackground::xscale>("background_xscale"),
    BackgroundRow<&RoomBackground::yscale>("background_yscale"),
    BackgroundRow<&RoomBackground::hspeed>("background_hspeed"),
    BackgroundRow<&RoomBackground::vspeed>("background_vspeed"),
    BackgroundRow<&RoomBackground::blend>("background_blend"),
    BackgroundRow<&RoomBackground::alpha>("background_alpha"),
    RoomRow<&CRoom::enableViews>("view_enabled"),
    {"view_current", GetViewCurrent, nullptr},
    ViewRow<&RoomView::visible>("view_visible"),
    ViewRow<&RoomView::viewX, true>("view_xview"),
    ViewRow<&RoomView::viewY, true>("view_yview"),
    ViewRow<&RoomView::viewW, true>("view_wview"),
    ViewRow<&RoomView::viewH, true>("view_hview"),
    ViewRow<&RoomView::portX, true>("view_xport"),
    ViewRow<&RoomView::portY, true>("view_yport"),
    ViewRow<&RoomView::portW, true>("view_wport"),
    ViewRow<&RoomView::portH, true>("view_hport"),
    ViewRow<&RoomView::angle, true>("view_angle"),
    ViewRow<&RoomView::borderH>("view_hborder"),
    ViewRow<&RoomView::borderV>("view_vborder"),
    ViewRow<&RoomView::speedH>("view_hspeed"),
    ViewRow<&RoomView::speedV>("view_vspeed"),
    ViewRow<&RoomView::followObject>("view_object"),
    ViewRow<&RoomView::surfaceId>("view_surface_id"),
    ViewRow<&RoomView::camera, false, 0>("view_camera"),
};

}  // namespace

void Variable_RegisterRoomOrder() { Variable_BuiltIn_AddRows(kRoomOrderRows); }

void Variable_RegisterRoomViewsBackgrounds() { Variable_BuiltIn_AddRows(kRoomViewsBackgroundsRows); }
