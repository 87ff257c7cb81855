/*
 * Supplies native bodies for the probe game's scripts, room code and object events, and hands them
 * to the runner through one link table. CompiledCodeLinkTable_Fill publishes that table, in which
 * the data file's code indices find their functions. A typical handler opens a CodeFrame under its
 * code name, acts through builtins or engine types, and prints "probe:" lines to the debug
 * console. Small groups of handlers form a scene and pass state from event to event in file-level
 * or function-local statics. A scene ends its run by setting NewRoom to NEW_ROOM_GAME_END, usually
 * after a fixed count of steps.
 */
#include "support/ProbeGame.h"

#include "audio/PlaySoundParams.h"
#include "audio/Voice.h"
#include "audio/groups/AudioGroupList.h"
#include "core/datafile/CompiledGame.h"
#include "core/builtins/InstanceBuiltins.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "support/MakePath.h"
#include "support/ProbeElements.h"
#include "support/ProbePhysics.h"
#include "support/ProbeRollback.h"
#include "support/ProbeSequenceBuilder.h"
#include "data/structures/CDSList.h"
#include "data/structures/CDSMap.h"
#include "graphics/batch/VertexBatch.h"
#include "graphics/device/Display.h"
#include "graphics/device/DeviceTexture.h"
#include "graphics/drawing/TextureDraw.h"
#include "graphics/textures/TexturePages.h"
#include "graphics/textures/TextureTable.h"
#include "graphics/drawing/DrawState.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/text/TextDraw.h"
#include "data/structures/DSHandleTables.h"
#include "data/structures/DSMapServices.h"
#include "input/DirectKeys.h"
#include "network/AsyncRequest.h"
#include "platform/displaydevice/DisplayDevice.h"
#include "layers/LayerTypes.h"
#include "layers/Layers.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/instances/EventContext.h"
#include "runtime/instances/Instance.h"
#include "runtime/objects/NativeMethod.h"
#include "runtime/objects/ScriptRef.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/values/Value.h"
#include "simulation/TimeSource.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <sys/mman.h>

namespace {

// The id starts at -1, and GlobalScript prints whatever it holds by the time game code runs.
NameIdRecord s_counter{probe::GLOBAL_VARIABLE, -1};
NameIdRecord s_builtinX{"x", -1};
// Published without a length, so the null entry marks the end and a new reference has to go before
// it.
NameIdRecord* s_variables[] = {&s_counter, &s_builtinX, nullptr};

// This script reference starts at 0, while the builtin references below start at -1. GlobalScript
// prints its id too.
NameIdRecord s_helloRef{probe::HELLO_SCRIPT, 0};
// ProberStep calls this and the next three through their ids, with no lookup by name, so the ids
// must have been filled in before its first step.
NameIdRecord s_placeMeetingRef{"place_meeting", -1};
NameIdRecord s_placeListRef{"instance_place_list", -1};
NameIdRecord s_moveAndCollideRef{"move_and_collide", -1};
NameIdRecord s_listCreateRef{"ds_list_create", -1};
// Ends in null like the variable list, for the same reason: the link table receives the pointer
// and no count.
NameIdRecord* s_functions[] = {&s_helloRef,    &s_placeMeetingRef, &s_placeListRef, &s_moveAndCollideRef,
                               &s_listCreateRef, nullptr};

// Script ids are 100000 plus the script's code index, so a script at index 7 would have the id
// 100007. These records go into the third column of the script table.
NameIdRecord s_initRecord{"ovl_GlobalScript_probe_init", 100000 + probe::GLOBAL_SCRIPT};
NameIdRecord s_helloRecord{probe::HELLO_SCRIPT, 100000 + probe::SCRIPT_HELLO};
NameIdRecord s_endRecord{"ovl_GlobalScript_probe_end", 100000 + probe::GAME_END_SCRIPT};

// Whether the probe's builtin can still be found and read, as game code at shutdown would call it.
bool BuiltinsAlive() {
    int32_t id = -1;
    const char* name = nullptr;
    BuiltinFunction function = nullptr;
    int32_t count = 0;
    // The three tests run in order and stop at the first failure, so the read by id is not tried
    // with the -1 of a failed lookup. Comparing the function pointer also catches an id that now
    // leads to another builtin.
    return Code_Function_IndexOf(probe::PROBE_BUILTIN, &id) && Code_Function_Get(id, &name, &function, &count) &&
           function == Runner_DoNothing;
}

// The dispose method of the struct that the global script leaves on the global object; it runs
// when the last collection at shutdown finds the struct unreachable.
void Dispose(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    g_DebugConsole->Output("probe: dispose, builtins %s\n", BuiltinsAlive() ? "alive" : "gone");
}

// Top-level code of the first script. Its lines show which objects it ran on and the ids its
// references hold, and it leaves two things behind for later: a registered builtin that
// BuiltinsAlive looks for, and a struct whose dispose method reports at shutdown.
RValue* GlobalScript(TVObjectBase* self, TVObjectBase* other, RValue* result, int argc, RValue** /*args*/) {
    CodeFrame frame(self, "ovl_GlobalScript_probe_init");
    g_DebugConsole->Output("probe: global script self=%s other=%s argc=%d\n",
                           self && self == g_GlobalObject ? "global" : "other",
                           other && other == g_GlobalObject ? "global" : "other", argc);
    g_DebugConsole->Output("probe: variable %s id=%d, function %s id=%d\n", s_counter.name, s_counter.id,
                           s_helloRef.name, s_helloRef.id);
    int32_t id;
    // Adding the builtin only after a failed lookup keeps a second run of this script from
    // registering the name twice.
    if (!Code_Function_IndexOf(probe::PROBE_BUILTIN, &id)) Code_Function_Add(probe::PROBE_BUILTIN, Runner_DoNothing, 0);
    TVObjectBase* disposable = TVObjectBase::Allocate(0, VALUE_UNSET, OBJECT_KIND_STRUCT, false);
    disposable->AddObject("@@Dispose@@", Method_CreateNative(Dispose, 0, false), 0);
    // The global object's member is what keeps the struct reachable once this function returns.
    // Without it an earlier collection could dispose of the struct, and the dispose line would no
    // longer tell about shutdown.
    g_GlobalObject->AddObject("probe_disposable", disposable, 0);
    return result;
}

// The default fixture defines this script but does not list it among the global scripts. A test
// that lists it gets a game that asks to end while its top-level code runs.
RValue* GameEndScript(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, "ovl_GlobalScript_probe_end");
    NewRoom = NEW_ROOM_GAME_END;
    return result;
}

// Hands back the result slot as it came in, so the answer is whatever the caller put there
// beforehand.
RValue* HelloScript(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, probe::HELLO_SCRIPT);
    g_DebugConsole->Output("probe: hello\n");
    return result;
}

void ObjectCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_probe_Create_0");
    g_DebugConsole->Output("probe: object create\n");
}

// Room Start: each layer of the running room in list order, with its elements counted by kind.
void RoomStart(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_probe_Other_4");
    g_DebugConsole->Output("probe: room start\n");
    // Indexed by element kind. Kinds count from 1, so index 0 is a blank that the printing loop
    // skips. The loop reads up to LAYER_ELEMENT_KIND_COUNT, so a new kind needs a name here in the
    // matching place.
    static constexpr const char* kKinds[] = {"", "background", "instance", "oldtiles", "sprite",
                                             "tilemap", "particles", "tile", "sequence"};
    // With no running room the walk starts at null and prints no layer lines.
    for (const CLayer* layer = Run_Room ? Run_Room->layers.head : nullptr; layer; layer = layer->next) {
        // Fresh zeroes for every layer, with one slot more than there are kinds so that the
        // highest kind is a valid index.
        int counts[LAYER_ELEMENT_KIND_COUNT + 1] = {};
        for (const CLayerElement* element = layer->elements.head; element; element = element->next) ++counts[element->kind];
        std::string kinds;
        for (int kind = 1; kind <= LAYER_ELEMENT_KIND_COUNT; ++kind) {
            // Kinds with no elements are left out. Two sprites and one tile give " sprite 2 tile
            // 1"; the space in front of each name is why the format below has none after its
            // colon.
            if (counts[kind]) kinds += std::string(" ") + kKinds[kind] + " " + std::to_string(counts[kind]);
        }
        // A layer without a name prints "-", since a null pointer must not reach %s.
        g_DebugConsole->Output("probe: layer %d depth %d %s:%s\n", layer->id, layer->depth,
                               layer->name ? layer->name : "-", kinds.c_str());
    }
}

void RoomCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_RoomCC_rm_probe_0_Create");
    g_DebugConsole->Output("probe: room create\n");
}

// Handlers that only say that they ran.
template <const char* kName, const char* kLine>
void Announce(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, kName);
    g_DebugConsole->Output("probe: %s\n", kLine);
}

// A string literal cannot be a template argument, but a named array with static storage can, so
// each pair of code name and printed line for Announce is spelled out as constants.
constexpr char kPreCreateName[] = "ovl_Object_obj_probe_PreCreate_0", kPreCreate[] = "object precreate";
constexpr char kGameStartName[] = "ovl_Object_obj_probe_Other_2", kGameStart[] = "game start";
constexpr char kRoomStartName[] = "ovl_Object_obj_probe_Other_4";
constexpr char kInstancePreName[] = "ovl_RoomCC_rm_probe_1_PreCreate", kInstancePre[] = "instance precreate code";
constexpr char kInstanceName[] = "ovl_RoomCC_rm_probe_1_Create", kInstance[] = "instance creation code";

// Makes the same check as Dispose at another moment, when the instance is cleaned up, so the two
// lines together show how long the builtins stay usable.
void ObjectCleanUp(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_probe_CleanUp_0");
    g_DebugConsole->Output("probe: cleanup, builtins %s\n", BuiltinsAlive() ? "alive" : "gone");
}

// Starts the countdown that the "alarm 0" line answers. ClockStep numbers the steps, so the place
// of that line among them shows when the alarm went off.
void ClockCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_clock_Create_0");
    static_cast<CInstance*>(self)->alarm[0] = 3;
    g_DebugConsole->Output("probe: alarm 0 set to 3\n");
}

void ClockStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_clock_Step_0");
    // One count for the whole process, not one per instance: two clocks in the room would both
    // raise it and reach the last step in half the steps.
    static int step = 0;
    g_DebugConsole->Output("probe: step %d\n", ++step);
    if (step == probe::CLOCK_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

constexpr char kClockAlarmName[] = "ovl_Object_obj_clock_Alarm_0", kClockAlarm[] = "alarm 0";
constexpr char kClockEndName[] = "ovl_Object_obj_clock_Other_3", kClockEnd[] = "game end";

// Asks for room 1 from the begin step, so a "goto later event" line that follows shows an event
// that still ran before the change. The default fixture has a single room, so a test has to add
// the second.
void GotoBeginStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_goto_Step_1");
    g_DebugConsole->Output("probe: goto begin step\n");
    NewRoom = 1;
}

constexpr char kGotoLaterName[] = "ovl_Object_obj_goto_Later", kGotoLater[] = "goto later event";

void TypistStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_typist_Step_0");
    static int step = 0;
    constexpr int32_t kSpace = 32;
    // The increment sits in this condition, so it happens once per step and the next line compares
    // the same count. The key goes down in step 3 and up in step 4, which keeps the press and the
    // release in separate steps.
    if (++step == 3) IO_KeyboardKeyPress(kSpace);
    if (step == 4) IO_KeyboardKeyRelease(kSpace);
}

constexpr char kTypistPressName[] = "ovl_Object_obj_typist_KeyPress_32", kTypistPress[] = "key press space";
constexpr char kTypistReleaseName[] = "ovl_Object_obj_typist_KeyRelease_32", kTypistRelease[] = "key release space";

// Raised in the begin step, then read by the moment handler for its line and by the step handler
// for the end, so the three agree on the number of the step.
int s_timelineStep = 0;

// Needs timeline 0 in the data file. The flags are added with |= so that the instance keeps the
// ones it already has, and looping lets the moments come round again until TimelineStep ends the
// run.
void TimelineCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_timeline_Create_0");
    auto* instance = static_cast<CInstance*>(self);
    instance->SetTimelineIndex(0);
    instance->instanceFlags |= INSTANCE_FLAG_TIMELINE_RUNNING | INSTANCE_FLAG_TIMELINE_LOOP;
}

void TimelineBeginStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_timeline_Step_1");
    ++s_timelineStep;
}

void TimelineStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_timeline_Step_0");
    if (s_timelineStep == probe::TIMELINE_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// Can serve any number of moments, because it takes the moment from Event_Context.number and not
// from its own code name.
void TimelineMoment(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_timeline_Moment_0");
    g_DebugConsole->Output("probe: moment %d in step %d\n", Event_Context.number, s_timelineStep);
}

// Sets gravity and no speed, so the fall that MotionEndStep prints has to build up from gravity.
void MoverCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_mover_Create_0");
    static_cast<CInstance*>(self)->SetGravity(0.5f);
}

// Makes its own path on the spot: a closed square with sides of 40, so 160 round, four times the
// speed of 40 given to StartPath. Each Create adds another path to the table, because MakePath
// does not look for an existing one.
void PatherCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_pather_Create_0");
    const int32_t path = MakePath({{0, 0, 100}, {40, 0, 100}, {40, 40, 100}, {0, 40, 100}}, true);
    static_cast<CInstance*>(self)->StartPath(path, 40, 1, 0, true, PATH_END_RESTART);
}

// Unlike the pather, it takes a path from the data file by name, so the test has to add one called
// pth_smooth. It also stops at the end where the pather starts again.
void FollowerCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_follower_Create_0");
    static_cast<CInstance*>(self)->StartPath(Path_Find("pth_smooth"), probe::FOLLOWER_SPEED, 1, 0, false, PATH_END_STOP);
}

constexpr char kEndOfPathName[] = "ovl_Object_obj_pather_Other_8", kEndOfPath[] = "end of path";

// The static count is shared by all instances that run this code, and the last step prints its y
// before the end is asked for.
void MotionEndStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_mover_Step_2");
    static int step = 0;
    g_DebugConsole->Output("probe: end step %d y=%g\n", ++step, double(static_cast<CInstance*>(self)->y));
    if (step == probe::MOTION_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// Counts finished steps, since only the end step raises it. A collision in the first step still
// finds 0 and prints 0 + 1, and the end step then raises the count to 1 and prints 1, so both
// lines carry the same step number.
int s_bumperStep = 0;

void BumperCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_bumper_Create_0");
    static_cast<CInstance*>(self)->SetHSpeed(2);
}

// Prints the current and the previous x side by side, which shows how far the bumper had moved, or
// been put back, when the event reached it.
void BumperCollision(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_bumper_Collision_0");
    const CInstance* bumper = static_cast<CInstance*>(self);
    g_DebugConsole->Output("probe: collision in step %d x=%g xprevious=%g\n", s_bumperStep + 1, double(bumper->x),
                           double(bumper->xPrevious));
}

void BumperEndStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_bumper_Step_2");
    g_DebugConsole->Output("probe: bumper end step %d x=%g\n", ++s_bumperStep, double(static_cast<CInstance*>(self)->x));
    if (s_bumperStep == probe::BUMPER_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// Wraps a double so that argument lists can be written in braces at the call.
RValue Number(double real) {
    RValue value;
    Value_InitReal(&value, real);
    return value;
}

// Calls the builtin of that id as compiled code does, on `self` as self and other, with the
// arguments given, which it frees; the answer is left in `result`.
RValue& CallById(TVObjectBase* self, RValue& result, int32_t id, std::vector<RValue> args) {
    std::vector<RValue*> pointers;
    // The pointers lead into `args`, which must not grow or shrink from here until the call is
    // over.
    for (RValue& arg : args) pointers.push_back(&arg);
    VM_CallBuiltin(self, self, result, int(args.size()), id, pointers.data());
    for (RValue& arg : args) Value_Free(&arg);
    // Returning the caller's slot lets a call be nested in a conversion, as ProberStep does to
    // read its list id.
    return result;
}

// Calls a builtin by its resolved id with real arguments, as compiled code does.
RValue& CallByReference(TVObjectBase* self, RValue& result, const NameIdRecord& function, std::vector<double> reals) {
    std::vector<RValue> args;
    for (double real : reals) args.push_back(Number(real));
    return CallById(self, result, function.id, std::move(args));
}

// Runs its collision builtins in the first step and then ends the game. One result slot serves all
// the calls, so each answer has to be read before the next call replaces it.
void ProberStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_prober_Step_0");
    RValue result;
    Value_InitUnset(&result);
    // Asks about object 1 at (30, 0), a place the prober is not moved to.
    CallByReference(self, result, s_placeMeetingRef, {30, 0, 1});
    g_DebugConsole->Output("probe: place_meeting %g\n", Value_ToReal(&result));
    // The list id is copied into a double here because the next call writes its own answer over
    // `result`.
    const double list = Value_ToReal(&CallByReference(self, result, s_listCreateRef, {}));
    // The last argument asks for the hits ordered by distance, which gives the printed ids a fixed
    // order.
    CallByReference(self, result, s_placeListRef, {30, 0, 1, list, 1});
    std::string ids;
    if (const CDS_List* hits = DS_GetList(int32_t(list))) {
        // The cast keeps the low 32 bits of the stored value, so the id is printed without
        // whatever the upper half holds.
        for (int32_t i = 0; i < hits->count; ++i) ids += " " + std::to_string(uint32_t(hits->items[i].v64));
    }
    g_DebugConsole->Output("probe: instance_place_list %g:%s\n", Value_ToReal(&result), ids.c_str());
    CallByReference(self, result, s_moveAndCollideRef, {100, 0, 1});
    std::string hit;
    // The answer is read as an array only after its kind has been checked; anything else prints no
    // ids.
    if (Value_Kind(&result) == VALUE_ARRAY) {
        for (int32_t i = 0; i < result.array->length; ++i) hit += " " + std::to_string(uint32_t(result.array->items[i].v64));
    }
    // Read after the call, because move_and_collide moves the calling instance itself: the line
    // shows where a move of 100 to the right really ended.
    const auto* prober = static_cast<const CInstance*>(self);
    g_DebugConsole->Output("probe: move_and_collide%s x=%g y=%g\n", hit.c_str(), double(prober->x), double(prober->y));
    Value_Free(&result);
    NewRoom = NEW_ROOM_GAME_END;
}

// A builtin variable as a script reads it, as a number.
double ReadVariable(const char* name) {
    RValue value;
    Value_InitUnset(&value);
    // No instance is passed, so this suits variables that belong to none, such as current_time,
    // async_load or event_data.
    Variable_BuiltIn_Get(nullptr, Variable_BuiltIn_Find(name), ARRAY_NO_INDEX, &value);
    const double number = Value_ToReal(&value);
    Value_Free(&value);
    return number;
}

// Counts the steps that fit into one second of current_time, which is in milliseconds. The first
// step sets the start and is counted as well: with steps exactly 20 ms apart, frame 1 is at 0 ms
// and frame 51 at 1000 ms, so it prints 51.
void PaceStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_pace_Step_0");
    static int frames = 0;
    static double start = -1;
    const double now = ReadVariable("current_time");
    // The start of -1 means "not yet taken", so only the first step sets it.
    if (start < 0) start = now;
    ++frames;
    if (now - start < 1000) return;
    g_DebugConsole->Output("probe: paced %d frames\n", frames);
    NewRoom = NEW_ROOM_GAME_END;
}

// On a dark blue target, a triangle with a red, a green and a blue corner, and a white quad drawn
// with the white texture.
void PainterDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_painter_Draw_0");
    // Colours here are alpha, blue, green, red from the high byte down, so 0xFF402010 is opaque
    // with blue 0x40, green 0x20 and red 0x10.
    GR_D3D_Clear(0xFF402010u, 1.0f, 0, 1);
    // The pointer type, the vertex format and the count have to agree: three VertexColour here,
    // four VertexTextured below. Writing more vertices than were asked for would run past the
    // reserved space.
    auto* triangle = reinterpret_cast<VertexColour*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_LIST, nullptr, VERTEX_FORMAT_COLOUR, 3));
    triangle[0] = {8, 40, 0, 0xFF0000FFu};
    triangle[1] = {28, 8, 0, 0xFF00FF00u};
    triangle[2] = {48, 40, 0, 0xFFFF0000u};
    auto* quad = reinterpret_cast<VertexTextured*>(
        GR_VertexBuilder_Alloc(PRIMITIVE_TRIANGLE_STRIP, GR_White_Texture(), VERTEX_FORMAT_TEXTURED, 4));
    // Texture coordinates come first, then colour, then position. The corners go top left, top
    // right, bottom left, bottom right, the order in which a strip makes two triangles cover the
    // square from (44, 4) to (60, 20).
    quad[0] = {0, 0, 0xFFFFFFFFu, 44, 4, 0};
    quad[1] = {1, 0, 0xFFFFFFFFu, 60, 4, 0};
    quad[2] = {0, 1, 0xFFFFFFFFu, 44, 20, 0};
    quad[3] = {1, 1, 0xFFFFFFFFu, 60, 20, 0};
}

void ScribeDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_scribe_Draw_0");
    GR_D3D_Clear(0xFF402010u, 1.0f, 0, 1);
    GR_Text_Set_Font(0);
    GR_Draw_Set_Colour(0xffffff);
    GR_Text_Draw(4, 4, "Hello, World", -1, -1);
    // 18 and 150 replace the -1 pair of the line above: a line spacing and a width to wrap at,
    // which this text is long enough to exceed.
    GR_Text_Draw(4, 24, "AVAST! Wrapped text keeps its words whole.", 18, 150);
    GR_Text_Set_Halign(TEXT_HALIGN_CENTRE);
    GR_Text_Draw_Transformed(240, 30, "Centred", -1, -1, 1, 1, 0);
    GR_Text_Draw_Transformed(240, 110, "Turned", -1, -1, 1.5f, 1.5f, 30);
    // Alignment stays set between draws, so it goes back to left here; the gradient line, the
    // digits and the next frame's first line rely on it.
    GR_Text_Set_Halign(TEXT_HALIGN_LEFT);
    GR_Text_Draw_Colour(4, 130, "Gradient line", -1, -1, 0x0000ff, 0x00ffff, 0x00ff00, 0xff0000, 1);
    // Sprite 0, when the game has one, holds the digits of a sprite font: a line, a gradient line
    // and a doubled line.
    static int32_t digits = -1;
    // The font is made in the first frame and found again in later ones. If it cannot be made the
    // id stays negative, the function returns before selecting it, and the next frame tries again.
    if (!Font_Exists(digits)) digits = Font_AddSpriteExt(0, "0123456789", true, 2);
    if (digits < 0) return;
    GR_Text_Set_Font(digits);
    GR_Text_Draw(4, 100, "0123456789", -1, -1);
    GR_Text_Draw_Colour(100, 100, "2026", -1, -1, 0x00ffff, 0xff00ff, 0xff00ff, 0x00ffff, 1);
    GR_Text_Draw_Transformed(244, 4, "1234", -1, -1, 2, 2, 0);
}

// Counts steps and draws nothing; PainterDraw keeps no count, so the length of the run is set here
// alone.
void PainterStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_painter_Step_0");
    static int steps = 0;
    if (++steps == probe::PAINTER_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// The thread of obj_async: a producer of results on a thread of its own, as an extension is.
std::thread s_producer;
// Set by the async event and read by the step handler. The producer thread does not touch it, so
// it needs no lock.
bool s_asyncDelivered = false;

void AsyncCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_async_Create_0");
    // The thread is kept so that AsyncOther69 can join it. Assigning to a std::thread that is
    // still joinable ends the process, so this must not run a second time before that join.
    s_producer = std::thread([] {
        // Each of the two entries is a key, a number and a text. A text wins where there is one,
        // so "source" holds "thread", while "value" has a null text and holds 42.
        const int32_t map = DS_CreateMapFromPairs(2, "source", 0.0, "thread", "value", 42.0, nullptr);
        // The 69 is the event number, which is why the answer arrives in the Other_69 handler.
        Async_PostMapEvent(map, 69);
    });
}

void AsyncOther69(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_async_Other_69");
    // The thread has posted its event by now and has little left to do, so the wait is short. The
    // join is needed because destroying a joinable std::thread ends the process.
    if (s_producer.joinable()) s_producer.join();
    std::vector<std::string> keys;
    if (const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("async_load"))))
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) == VALUE_STRING) keys.push_back(entry->key.str->text);
        });
    // Sorting makes the line independent of the order in which the map walks its entries: "source"
    // comes before "value" either way.
    std::sort(keys.begin(), keys.end());
    std::string line;
    for (const std::string& key : keys) line += " " + key;
    g_DebugConsole->Output("probe: async 69 keys:%s\n", line.c_str());
    s_asyncDelivered = true;
}

// Calls the builtin with string arguments, as compiled code would; the answer is the caller's.
void CallWithTexts(TVObjectBase* self, const char* name, std::vector<const char*> texts, RValue* result) {
    int32_t id = -1;
    // An unregistered name leaves `result` as the caller set it, so callers initialise it before
    // the call and can free it afterwards in either case.
    if (!Code_Function_IndexOf(name, &id)) return;
    std::vector<RValue> args(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) Value_InitString(&args[i], texts[i]);
    CallById(self, *result, id, std::move(args));
}

// Runs the three blocking dialogs one after the other and then starts two asynchronous ones. The
// ids of the latter are printed here, so they can be matched with the ids that DialogOther63
// prints when the answers arrive.
void DialogCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_dialog_Create_0");
    RValue ignored, question, text, first, second;
    // All five start out unset, so the frees at the end hold for a call that wrote nothing.
    for (RValue* value : {&ignored, &question, &text, &first, &second}) Value_InitUnset(value);
    CallWithTexts(self, "show_message", {"probe message"}, &ignored);
    CallWithTexts(self, "show_question", {"probe question?"}, &question);
    CallWithTexts(self, "get_string", {"probe prompt", "probe default"}, &text);
    CallWithTexts(self, "get_string_async", {"probe async 1", "one"}, &first);
    CallWithTexts(self, "get_string_async", {"probe async 2", "two"}, &second);
    // The text is printed straight from the value that owns it, which is why the frees come after
    // this line.
    g_DebugConsole->Output("probe: dialogs question=%g string='%s' async=%g,%g\n", Value_ToReal(&question),
                           Value_Kind(&text) == VALUE_STRING ? text.str->text : "?", Value_ToReal(&first),
                           Value_ToReal(&second));
    for (RValue* value : {&ignored, &question, &text, &first, &second}) Value_Free(value);
}

void DialogOther63(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_dialog_Other_63");
    static int events = 0;
    // These defaults stay in the printed line for a key that the map lacks.
    double id = -1, status = -1;
    std::string result = "?";
    if (const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("async_load")))) {
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) != VALUE_STRING) return;
            const std::string key = entry->key.str->text;
            if (key == "id") id = entry->value.real;
            if (key == "status") status = entry->value.real;
            if (key == "result" && Value_Kind(&entry->value) == VALUE_STRING) result = entry->value.str->text;
        });
    }
    g_DebugConsole->Output("probe: dialog event id=%g status=%g result='%s'\n", id, status, result.c_str());
    // Two get_string_async calls were started, so the second event is the last one expected and
    // ends the game.
    if (++events == 2) NewRoom = NEW_ROOM_GAME_END;
}

// Idles until the async event has come, then prints async_load once more, now outside the event,
// to show what is left of it there.
void AsyncStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_async_Step_0");
    if (!s_asyncDelivered) return;
    g_DebugConsole->Output("probe: step after async, async_load=%g\n", ReadVariable("async_load"));
    NewRoom = NEW_ROOM_GAME_END;
}

// A builtin called by name as compiled code calls it, on `self` as self and other; the answer as a
// number (-1 when the name is not registered or the builtin answers undefined).
double CallBuiltin(const char* name, std::vector<RValue> args, TVObjectBase* self = nullptr) {
    int32_t id = -1;
    if (!Code_Function_IndexOf(name, &id)) {
        // CallById frees the arguments on the normal path. This early return does not reach it, so
        // they are freed here and the caller never has to.
        for (RValue& arg : args) Value_Free(&arg);
        return -1;
    }
    RValue result;
    Value_InitUnset(&result);
    CallById(self, result, id, std::move(args));
    // Undefined becomes -1, so a caller cannot tell it from a builtin that really answers -1.
    const double answer = result.kind != VALUE_UNDEFINED ? Value_ToReal(&result) : -1;
    Value_Free(&result);
    return answer;
}

// obj_video: video_draw's three numbers, the last status and surface, and the last colour printed.
struct VideoDraw {
    // -2 stands for "no answer", which keeps it apart from the numbers the builtin gives. It is
    // also what VideoStep compares its first status with, so that status gets printed.
    double status = -2, surface = -2, third = -2;
};
// Written in the step and read in the draw event, so a frame draws the surface that its step was
// given.
VideoDraw s_videoDraw;
std::string s_videoColour;
int s_videoSteps = 0;

// Exists beside CallBuiltin because the answer is an array and not a number. The three items are
// copied out before the array is freed; an answer of another kind or length leaves the -2
// defaults.
VideoDraw CallVideoDraw(TVObjectBase* self) {
    VideoDraw answer;
    int32_t id = -1;
    if (!Code_Function_IndexOf("video_draw", &id)) return answer;
    RValue result;
    Value_InitUnset(&result);
    CallById(self, result, id, {});
    if (Value_Kind(&result) == VALUE_ARRAY && result.array->length == 3) {
        answer.status = Value_ToReal(&result.array->items[0]);
        answer.surface = Value_ToReal(&result.array->items[1]);
        answer.third = Value_ToReal(&result.array->items[2]);
    }
    Value_Free(&result);
    return answer;
}

// Asks for a frame before any clip has been opened, to show what the builtin answers then.
void VideoCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_video_Create_0");
    const VideoDraw answer = CallVideoDraw(self);
    g_DebugConsole->Output("probe: video before open %g %g %g\n", answer.status, answer.surface, answer.third);
}

void VideoRoomStart(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_video_Other_4");
    RValue ignored;
    Value_InitUnset(&ignored);
    // The volume and loop calls that follow apply to the opened clip, so the open has to come
    // first. With looping off the clip can reach its end, and VideoOther70 waits for that event.
    CallWithTexts(self, "video_open", {"clip.mp4"}, &ignored);
    Value_Free(&ignored);
    CallBuiltin("video_set_volume", {Number(0.5)}, self);
    CallBuiltin("video_enable_loop", {Number(0)}, self);
}

void VideoStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_video_Step_0");
    const VideoDraw answer = CallVideoDraw(self);
    // Printed on a change only, so the output shows the order of the statuses and not how many
    // steps each one lasted.
    if (answer.status != s_videoDraw.status) g_DebugConsole->Output("probe: video status %g\n", answer.status);
    s_videoDraw = answer;
    // The surface is looked at only for status 0, the same test VideoDrawEvent makes before
    // drawing it.
    if (answer.status == 0) {
        const double pixel =
            CallBuiltin("surface_getpixel", {Number(answer.surface), Number(32), Number(24)}, self);
        // Converting a negative or too large double to an unsigned integer is undefined, so the
        // range is checked first. A failed call answers -1, which becomes 0 here and counts as
        // "other".
        const uint32_t bgr = pixel >= 0 && pixel <= 16777215 ? uint32_t(pixel) : 0;
        // Red is the low byte and blue the high one: 0x0000FF gives red 255, green 0 and blue 0.
        const uint32_t red = bgr & 0xFF, blue = (bgr >> 16) & 0xFF, green = (bgr >> 8) & 0xFF;
        // The limits leave a margin round the pure colours: red 230, green 20, blue 30 is still
        // "red", while red 150 with nothing else is "other".
        const char* colour = red > 200 && green < 90 && blue < 90   ? "red"
                             : blue > 180 && red < 90 && green < 90 ? "blue"
                                                                    : "other";
        if (s_videoColour != colour) g_DebugConsole->Output("probe: video pixel %s\n", colour);
        s_videoColour = colour;
    }
    // The count goes up in every step, with or without a picture, and the equality makes the close
    // happen once.
    if (++s_videoSteps == probe::VIDEO_CLOSE_STEP) {
        CallBuiltin("video_close", {}, self);
        g_DebugConsole->Output("probe: video close\n");
    }
}

void VideoDrawEvent(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_video_Draw_0");
    if (s_videoDraw.status != 0) return;
    // Written as 4.0 / 3 because 4 / 3 on integers would be 1. A surface 96 wide is drawn 128
    // wide.
    CallBuiltin("draw_surface_ext", {Number(s_videoDraw.surface), Number(0), Number(0), Number(4.0 / 3), Number(4.0 / 3),
                                     Number(0), Number(0xFFFFFF), Number(1)},
                self);
}

// Takes the text value from the map without looking at its key, so it relies on the map holding
// one text. The game ends on video_end and not on the close that VideoStep makes.
void VideoOther70(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_video_Other_70");
    std::string type;
    if (const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("async_load"))))
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->value) == VALUE_STRING) type = entry->value.str->text;
        });
    g_DebugConsole->Output("probe: video event %s\n", type.c_str());
    if (type == "video_end") NewRoom = NEW_ROOM_GAME_END;
}

void ShapesDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_shapes_Draw_0");
    // Turns a list of plain numbers into builtin arguments and drops the answer, so that each
    // shape below fits on one line.
    const auto call = [self](const char* name, std::initializer_list<double> reals) {
        std::vector<RValue> args;
        for (double real : reals) args.push_back(Number(real));
        CallBuiltin(name, std::move(args), self);
    };
    call("draw_clear_alpha", {0x402010, 0.5});
    // The calls below without colours of their own, such as the point, the line and the arrow,
    // take this one.
    call("draw_set_colour", {0xffffff});
    call("draw_point", {2, 2});
    call("draw_line", {4, 2, 20, 10});
    call("draw_line_width_colour", {24, 4, 44, 12, 3, 0x0000ff, 0x00ff00});
    call("draw_arrow", {48, 10, 70, 4, 6});
    call("draw_rectangle", {74, 2, 90, 12, 1});
    call("draw_rectangle_colour", {94, 2, 124, 12, 0x0000ff, 0x00ff00, 0xff0000, 0xffffff, 0});
    call("draw_roundrect_colour_ext", {2, 16, 30, 34, 8, 8, 0x00ffff, 0xff00ff, 0});
    call("draw_roundrect", {34, 16, 60, 34, 1});
    call("draw_triangle_colour", {64, 34, 76, 16, 88, 34, 0x0000ff, 0x00ff00, 0xff0000, 0});
    call("draw_triangle", {92, 34, 104, 16, 116, 34, 1});
    call("draw_circle_colour", {12, 46, 9, 0xffffff, 0x0000ff, 0});
    call("draw_circle", {34, 46, 9, 1});
    call("draw_ellipse_colour", {46, 38, 76, 54, 0x00ff00, 0x004000, 0});
    call("draw_button", {80, 38, 100, 54, 1});
    call("draw_healthbar", {104, 40, 124, 52, 75, 0x202020, 0x0000ff, 0x00ff00, 0, 1, 1});
    // The four vertices up to draw_primitive_end make one strip of two triangles. The upper pair
    // is opaque and the lower pair has alpha 0.5, so the strip fades downwards.
    call("draw_primitive_begin", {PRIMITIVE_TRIANGLE_STRIP});
    call("draw_vertex_colour", {88, 60, 0x0000ff, 1});
    call("draw_vertex_colour", {124, 60, 0x00ff00, 1});
    call("draw_vertex_colour", {88, 76, 0xff0000, 0.5});
    call("draw_vertex_colour", {124, 76, 0xffffff, 0.5});
    call("draw_primitive_end", {});
    // An 8 x 8 checker of orange and white, made once for the run.
    static int32_t texture = -1;
    if (texture < 0) {
        std::vector<uint32_t> pixels(64);
        // i & 1 is the parity of the column and (i >> 3) & 1 that of the row, and a pixel is white
        // where they differ. Pixel 0 is orange, 1 and 8 are white, and 9, one down and one across,
        // is orange again.
        for (int i = 0; i < 64; ++i) pixels[size_t(i)] = ((i & 1) ^ ((i >> 3) & 1)) ? 0xFFFFFFFFu : 0xFF0080FFu;
        // The 256 is the size in bytes: 8 x 8 pixels of 4 bytes. The index is kept in a static so
        // that later frames do not make another texture.
        texture = GR_Texture_Create_From_Pixels(8, 8, reinterpret_cast<const uint8_t*>(pixels.data()), 256, SURFACE_RGBA8);
    }
    // A page entry built by hand that covers the whole 8 x 8 texture, so the drawing functions can
    // be used without a sprite in the data file.
    const TexturePageEntry entry{0, 0, 8, 8, 0, 0, 8, 8, 8, 8, int16_t(texture)};
    // Drawn about its centre (4, 4) at twice its size. The angle is in radians, as the quarter
    // turn in PagesDraw shows, so 0.5 is about 28.6 degrees.
    GR_PageEntry_Draw_Ext(&entry, 4, 4, 20, 70, 2, 2, 0.5f, 0xffffff, 1);
    GR_PageEntry_Draw_Ext(&entry, 4, 4, 50, 70, 1, 3, 0, 0x80ff80, 1);
    GR_PageEntry_Draw_Tiled(&entry, 0, 0, 44, 86, 1, 1, true, false, {40, 0, 128, 96, false}, 0xffffff, 1);
}

void PagesDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_pages_Draw_0");
    CallBuiltin("draw_clear_alpha", {Number(0x402010), Number(1)}, self);
    const auto draw = [](const char* name, float x, float y, float scale, float angle) {
        const EmbeddedImage* image = EmbeddedImage_Find(name, false);
        // An image that cannot be found is passed over, so a call with its name leaves the picture
        // as it was.
        if (!image) return;
        const TexturePageEntry entry = TexturePageEntry_Read(image->entry);
        GR_PageEntry_Draw_Ext(&entry, 0, 0, x, y, scale, scale, angle, 0xffffff, 1);
    };
    draw("probe_page", 4, 4, 2, 0);
    draw("probe_half", 44, 36, 1, 1.5707964f);  // a quarter turn
    draw("probe_missing", 48, 38, 0.5f, 0);
}

// The size of the map in cells, used both to create it and to find its border.
constexpr int32_t kWallColumns = 8, kWallRows = 6;
constexpr uint32_t kWallTile = 1;
// Id of the tile map: made in Create, read by every step.
double s_wallMap = -1;

void WallsCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_walls_Create_0");
    RValue name;
    Value_InitString(&name, "Walls");
    // CallBuiltin frees its arguments, the string included, so `name` is not freed here. The room
    // needs a layer called "Walls".
    const double layer = CallBuiltin("layer_get_id", {name});
    s_wallMap = CallBuiltin("layer_tilemap_create",
                            {Number(layer), Number(0), Number(0), Number(0), Number(kWallColumns), Number(kWallRows)});
    int written = 0;
    for (int32_t row = 0; row < kWallRows; ++row) {
        for (int32_t column = 0; column < kWallColumns; ++column) {
            // Skips the inner cells, so only the border is set: 48 cells less the inner 6 x 4
            // leaves 24.
            if (row != 0 && row != kWallRows - 1 && column != 0 && column != kWallColumns - 1) continue;
            written += CallBuiltin("tilemap_set", {Number(s_wallMap), Number(kWallTile), Number(column), Number(row)}) != 0;
        }
    }
    g_DebugConsole->Output("probe: walls built %d cells on layer %g\n", written, layer);
}

// Points in room pixels: a corner wall, the open middle, the far corner wall, a top wall, outside.
constexpr struct {
    double x, y;
} kWallProbes[] = {{8, 8}, {40, 40}, {120, 88}, {72, 8}, {200, 200}};

void WallsStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_walls_Step_0");
    static size_t step = 0;
    // One point per step. If a cell is 16 pixels wide, (8, 8) is cell (0, 0), (40, 40) is (2, 2),
    // (120, 88) is (7, 5) and (72, 8) is (4, 0), while (200, 200) would be (12, 12), beyond the 8
    // x 6 map.
    const auto& point = kWallProbes[step];
    const double cell = CallBuiltin("tilemap_get_at_pixel", {Number(s_wallMap), Number(point.x), Number(point.y)});
    g_DebugConsole->Output("probe: walls at (%g, %g): %g\n", point.x, point.y, cell);
    // The step that reads the last point also ends the game; a further step would index past the
    // table.
    if (++step == std::size(kWallProbes)) NewRoom = NEW_ROOM_GAME_END;
}

// Takes the targets through one change per step: deactivated, activated again, then destroyed.
// Each step prints how many are live, so a change that did not take effect shows as a wrong count
// in its own line.
void KeeperStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_keeper_Step_0");
    static int step = 0;
    const int32_t target = probe::KEEPER_TARGET_OBJECT;
    switch (++step) {
    case 1:
        g_DebugConsole->Output("probe: keeper sees %d targets\n", Instance_Exists(self, self, target));
        // The last two arguments choose the instances inside the region and leave out the caller.
        // Without the second the keeper could deactivate itself and get no step in which to bring
        // the targets back.
        CallBuiltin("instance_deactivate_region", {Number(0), Number(0), Number(100), Number(100), Number(1), Number(1)}, self);
        g_DebugConsole->Output("probe: deactivated region, %d targets live\n", Instance_Exists(self, self, target));
        break;
    case 2:
        CallBuiltin("instance_activate_region", {Number(0), Number(0), Number(100), Number(100), Number(1)}, self);
        g_DebugConsole->Output("probe: activated region, %d targets live\n", Instance_Exists(self, self, target));
        break;
    case 3: {
        RValue argument;
        Value_InitReal(&argument, target);
        // The argument is an object index, so this destroys that object's instances and not the
        // caller. The check for -1, the instance itself, confirms that the keeper is still there.
        Instance_Destroy(self, self, 1, &argument);
        g_DebugConsole->Output("probe: destroyed targets, %d live, keeper %s\n", Instance_Exists(self, self, target),
                               Instance_Exists(self, self, -1) ? "live" : "gone");
        NewRoom = NEW_ROOM_GAME_END;
        break;
    }
    default: break;
    }
}

// Stays -1 until Create has played the sound, and a negative value afterwards means that no voice
// was given.
int32_t s_soundVoice = -1;
bool s_soundEnded = false;

void SoundCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_sound_Create_0");
    SPlaySoundParams params;
    params.InitPlain(0, 1.0f, false);
    s_soundVoice = SPlaySoundParams::Play(params);
    g_DebugConsole->Output("probe: sound voice %d\n", s_soundVoice);
}

void SoundStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_sound_Step_0");
    static int step = 0;
    // Three ways to end: no voice was given, the playback event has come, or the count has run
    // out. The count comes last in the chain, so it rises only while the sound is still awaited,
    // and it keeps a lost event from holding the run open.
    if (s_soundVoice < 0 || s_soundEnded || ++step == probe::SOUND_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

void SoundOther80(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_sound_Other_80");
    const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("async_load")));
    double values[3] = {-1.0, -1.0, -1.0};
    // Runs in parallel with `values`: the entry named keys[i] lands in values[i]. A key the map
    // lacks keeps its -1, and the 3 in the loop has to follow a change of length.
    const char* keys[3] = {"sound_id", "asset_id", "was_stopped"};
    if (map) {
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) != VALUE_STRING) return;
            for (int i = 0; i < 3; ++i) {
                if (std::string(entry->key.str->text) == keys[i]) values[i] = entry->value.real;
            }
        });
    }
    g_DebugConsole->Output("probe: playback ended voice %g sound %g stopped %g\n", values[0], values[1], values[2]);
    s_soundEnded = true;
}

// Calls a builtin by name with numbers and texts, as compiled code would; the result is a number.
double CallBuiltin(const char* name, std::initializer_list<RValue> args) {
    // From here on, a call with a braced list and no third argument picks this overload, because
    // it matches the list without a conversion. It differs from the earlier one: self and other
    // are null, and an unknown name or an answer that is no number gives 0 instead of -1.
    int32_t id = -1;
    if (!Code_Function_IndexOf(name, &id)) return 0;
    std::vector<RValue> values(args);
    std::vector<RValue*> pointers;
    for (RValue& value : values) pointers.push_back(&value);
    RValue result;
    Value_InitUnset(&result);
    VM_CallBuiltin(nullptr, nullptr, result, int(pointers.size()), id, pointers.data());
    // Limits the conversion to reals and booleans; a string or an array answers 0.
    const double number = Value_Kind(&result) == VALUE_REAL || Value_Kind(&result) == VALUE_BOOL ? Value_ToReal(&result) : 0;
    Value_Free(&result);
    for (RValue& value : values) Value_Free(&value);
    return number;
}

// The string belongs to the returned value, and the CallBuiltin that takes it frees it.
RValue Text(const char* text) {
    RValue value;
    Value_InitString(&value, text);
    return value;
}

// The count is an instance variable and not a static as in other scenes, so it follows the
// instance's variables if something saves or restores them.
double CounterFrames(TVObjectBase* self) {
    return CallBuiltin("variable_instance_get", {Number(static_cast<CInstance*>(self)->id), Text("frames")});
}

void SetCounter(TVObjectBase* self, const char* name, double value) {
    CallBuiltin("variable_instance_set", {Number(static_cast<CInstance*>(self)->id), Text(name), Number(value)});
}

void CounterCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_counter_Create_0");
    SetCounter(self, "frames", 0);
    // A second copy of the count in a global variable, which CounterStep keeps equal to the
    // instance's.
    CallBuiltin("variable_global_set", {Text("probe_frames"), Number(0)});
}

void CounterStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_counter_Step_1");
    const double frames = CounterFrames(self) + 1;
    SetCounter(self, "frames", frames);
    CallBuiltin("variable_global_set", {Text("probe_frames"), Number(frames)});
    // Tests with >= because the count can be set from outside: one that lands beyond the last
    // frame still ends the game.
    if (frames >= probe::COUNTER_LAST_FRAME) NewRoom = NEW_ROOM_GAME_END;
}

// Reads the count without raising it, so the frame it prints and stores is that of the latest
// begin step. Storing it as pressed_at leaves the press visible in the instance's variables too.
void CounterKeyPress(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_counter_KeyPress_39");
    const double frames = CounterFrames(self);
    SetCounter(self, "pressed_at", frames);
    g_DebugConsole->Output("probe: key press right at frame %g\n", frames);
}

int32_t s_groupVoice = -1;

// Starts the loading of audio group 1 and plays nothing yet; the sound waits for the event that
// GroupOther72 handles.
void GroupCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_group_Create_0");
    g_DebugConsole->Output("probe: group load %d\n", AudioGroupList::Load(1) ? 1 : 0);
}

void GroupOther72(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_group_Other_72");
    const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("async_load")));
    std::string type;
    double group = -1.0;
    if (map) {
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) != VALUE_STRING) return;
            const std::string key = entry->key.str->text;
            if (key == "type" && Value_Kind(&entry->value) == VALUE_STRING) type = entry->value.str->text;
            if (key == "group_id") group = entry->value.real;
        });
    }
    g_DebugConsole->Output("probe: group event %s %g\n", type.c_str(), group);
    // Played from the event and not from Create, so the request is made after the load has been
    // reported.
    SPlaySoundParams params;
    params.InitPlain(0, 1.0f, false);
    s_groupVoice = SPlaySoundParams::Play(params);
    g_DebugConsole->Output("probe: group sound voice %d\n", s_groupVoice);
}

void GroupStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_group_Step_0");
    static int step = 0;
    // Stays silent until the last step, then reports once whether the voice is still playing. That
    // gives the sound the steps in between to run or to fail.
    if (++step != probe::GROUP_LAST_STEP) return;
    g_DebugConsole->Output("probe: group sound playing %d\n", Audio_IsPlaying(s_groupVoice) ? 1 : 0);
    NewRoom = NEW_ROOM_GAME_END;
}

// The voice that Create started; the later steps ask after it by this number.
double s_music = -1;
double s_effect = -1;

double AudioCall(const char* name, std::initializer_list<double> reals, TVObjectBase* self) {
    std::vector<RValue> args;
    for (double real : reals) args.push_back(Number(real));
    // Passing `self` picks the overload that answers -1 for an unknown name or an undefined
    // answer.
    return CallBuiltin(name, std::move(args), self);
}

void MusicCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_music_Create_0");
    // Sound 0 with priority 10, looping, so that it is still playing when a later step stops
    // everything. The effect, sound 1, does not loop.
    s_music = AudioCall("audio_play_sound", {0, 10, 1}, self);
    g_DebugConsole->Output("probe: music playing %g\n", AudioCall("audio_is_playing", {s_music}, self));
}

void MusicOther75(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_music_Other_75");
    const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("async_load")));
    std::string type, status;
    if (map) {
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            // Both the key and the value must be strings, so the text pointer is not read from an
            // entry that holds a number.
            if (Value_Kind(&entry->key) != VALUE_STRING || Value_Kind(&entry->value) != VALUE_STRING) return;
            const std::string key = entry->key.str->text;
            if (key == "event_type") type = entry->value.str->text;
            if (key == "status") status = entry->value.str->text;
        });
    }
    g_DebugConsole->Output("probe: audio status %s %s\n", type.c_str(), status.c_str());
}

// A timetable by step number: the effect starts, is stopped one step later and checked two steps
// after that; then everything is stopped and the music checked two steps on. The gaps give a stop
// time to take effect before it is asked about. The branches exclude each other, so two entries of
// the timetable that fell on one step would lose the later one.
void MusicStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_music_Step_0");
    static int step = 0;
    ++step;
    if (step == probe::MUSIC_EFFECT_STEP) {
        s_effect = AudioCall("audio_play_sound", {1, 5, 0}, self);
        // Gain and pitch are set on the voice the play call returned, so they touch this playback
        // and not the music.
        AudioCall("audio_sound_gain", {s_effect, 0.5, 0}, self);
        AudioCall("audio_sound_pitch", {s_effect, 1.5}, self);
        g_DebugConsole->Output("probe: effect playing %g\n", AudioCall("audio_is_playing", {s_effect}, self));
    } else if (step == probe::MUSIC_EFFECT_STEP + 1) {
        AudioCall("audio_stop_sound", {s_effect}, self);
        AudioCall("audio_master_gain", {0.5}, self);
    } else if (step == probe::MUSIC_EFFECT_STEP + 3) {
        g_DebugConsole->Output("probe: effect playing %g\n", AudioCall("audio_is_playing", {s_effect}, self));
    } else if (step == probe::MUSIC_STOP_ALL_STEP) {
        g_DebugConsole->Output("probe: music playing %g\n", AudioCall("audio_is_playing", {s_music}, self));
        AudioCall("audio_stop_all", {}, self);
    } else if (step == probe::MUSIC_STOP_ALL_STEP + 2) {
        g_DebugConsole->Output("probe: music playing %g\n", AudioCall("audio_is_playing", {s_music}, self));
    } else if (step == probe::MUSIC_LAST_STEP) {
        NewRoom = NEW_ROOM_GAME_END;
    }
}

void SpritesDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_sprites_Draw_0");
    GR_D3D_Clear(0xFF402010u, 1.0f, 0, 1);
    CallBuiltin("draw_self", {}, self);
    // A table of draws beside the instance's own sprite: one stretched, turned by 30 degrees,
    // green and half transparent; one plain in red; and one far off at (500, 500). Colours have
    // red in the low byte, so 0x0000FF is red.
    const struct {
        double frame, x, y, xscale, yscale, angle, colour, alpha;
    } draws[] = {
        {0, 46, 16, 1.5, 0.75, 30, 0x00FF00, 0.5},
        {2, 62, 44, 1, 1, 0, 0x0000FF, 1},
        {1, 500, 500, 1, 1, 0, 0xFFFFFF, 1},
    };
    for (const auto& d : draws) {
        CallBuiltin("draw_sprite_ext",
                    {Number(0), Number(d.frame), Number(d.x), Number(d.y), Number(d.xscale), Number(d.yscale),
                     Number(d.angle), Number(d.colour), Number(d.alpha)},
                    self);
    }
}

void SpritesStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_sprites_Step_0");
    static int steps = 0;
    if (++steps == probe::SPRITES_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// Calls a drawing builtin with numbers on `self`.
void Draw(TVObjectBase* self, const char* name, std::initializer_list<double> reals) {
    // The answer of the builtin is dropped, which makes this fit for calls made for their effect.
    std::vector<RValue> args;
    for (double real : reals) args.push_back(Number(real));
    CallBuiltin(name, std::move(args), self);
}

void LandmarksDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_landmarks_Draw_0");
    Draw(self, "draw_set_colour", {0xffffff});
    // Makes 30 bars, at x = 0, 32 and so on up to 928. Both corners belong to a rectangle, so x to
    // x + 3 is 4 pixels wide and 24 to 31 is 8 high.
    for (int x = 0; x < 960; x += 32) Draw(self, "draw_rectangle", {double(x), 24, double(x + 3), 31, 0});
    Draw(self, "draw_set_colour", {0x0000ff});
    // One less than the side, because the far corner is drawn too: a side of 10 from x = 50 has to
    // end at 59.
    const double red = probe::LANDMARK_RED_SIDE - 1;
    Draw(self, "draw_rectangle",
         {probe::LANDMARK_RED_X, probe::LANDMARK_RED_Y, probe::LANDMARK_RED_X + red, probe::LANDMARK_RED_Y + red, 0});
    Draw(self, "draw_set_colour", {0x00ff00});
    Draw(self, "draw_triangle", {120, 150, 150, 100, 180, 150, 0});
    Draw(self, "draw_set_colour", {0x0080ff});
    Draw(self, "draw_circle", {250, 80, 12, 0});
    Draw(self, "draw_set_colour", {0xff0000});
    Draw(self, "draw_rectangle", {400, 60, 431, 91, 0});
}

void LandmarksStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_landmarks_Step_0");
    static int steps = 0;
    if (++steps == probe::LANDMARKS_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// Moves by a fixed amount per step and has no count of its own, so another object in the room has
// to end the game.
void WalkerStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_walker_Step_0");
    auto* walker = static_cast<CInstance*>(self);
    walker->SetPosition(walker->x + probe::WALKER_STEP_X, walker->y + probe::WALKER_STEP_Y);
}

void WalkerDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_walker_Draw_0");
    const auto* walker = static_cast<const CInstance*>(self);
    const double half = probe::WALKER_SIDE / 2;
    Draw(self, "draw_set_colour", {0x00ffff});
    // Centred on the instance. The 1 is taken off because the far corner is included: with a side
    // of 16 and x = 100, the columns run from 92 to 107, which is 16.
    Draw(self, "draw_rectangle", {walker->x - half, walker->y - half, walker->x + half - 1, walker->y + half - 1, 0});
}

// Puts the same pair of scripts on two layers, so each layer's begin and end lines can be seen
// around its own drawing. The room needs layers with both of these names.
void ScripterCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_scripter_Create_0");
    for (const char* layerName : {"Tiles", "Instances"}) {
        RValue name;
        Value_InitString(&name, layerName);
        const double layer = CallBuiltin("layer_get_id", {name});
        CallBuiltin("layer_script_begin", {Number(layer), Number(probe::LAYER_BEGIN_SCRIPT_INDEX)});
        CallBuiltin("layer_script_end", {Number(layer), Number(probe::LAYER_END_SCRIPT_INDEX)});
    }
}

void ScripterStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_scripter_Step_0");
    static int steps = 0;
    if (++steps == probe::SCRIPTER_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// A layer script runs on the layers' script instance, whose layer is the one being drawn.
template <const char* kWhich>
RValue* LayerScript(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, kWhich);
    // sizeof counts the terminating null, so taking 1 off gives the 17 characters of the prefix,
    // and the pointer then starts at "begin" or "end". A name without this prefix would print from
    // the wrong place.
    g_DebugConsole->Output("probe: layer %d %s event %d view %g\n", static_cast<CInstance*>(self)->layer,
                           kWhich + sizeof("ovl_Script_layer_") - 1, Event_Context.number, ReadVariable("view_current"));
    return result;
}
void TogglerStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_toggler_Step_0");
    static int steps = 0;
    ++steps;
    // Three steps matter. The off step disables the surface, the next prints its state and enables
    // it again, and the one after that prints once more. All other steps return here, and the end
    // of the game is left to something else in the room.
    if (steps <= probe::TOGGLER_OFF_STEP || steps > probe::TOGGLER_OFF_STEP + 2) {
        if (steps == probe::TOGGLER_OFF_STEP) CallBuiltin("application_surface_enable", {Number(0)});
        return;
    }
    // Read anew in each printing step, because the variable may name another surface once it has
    // been disabled or enabled.
    const double surface = ReadVariable("application_surface");
    g_DebugConsole->Output("probe: application surface %g exists %g\n", surface,
                           CallBuiltin("surface_exists", {Number(surface)}));
    if (steps == probe::TOGGLER_OFF_STEP + 1) CallBuiltin("application_surface_enable", {Number(1)});
}

// Disables the surface from Create and never enables it, in contrast to the toggler, which does
// both during the run.
void SurfaceOffCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_surface_off_Create_0");
    CallBuiltin("application_surface_enable", {Number(0)});
}

// The scene obj_gpu draws (see ProbeGame.h).
std::string GpuScene() {
    const char* scene = std::getenv("PROBE_GPU_SCENE");
    // getenv answers null for a variable that is not set, and a std::string must not be made from
    // null.
    return scene ? scene : "";
}

// Whether texture page 0 has its device objects.
bool PageResident() {
    // Looks through the first 64 texture slots for one on page 0, and that first match decides the
    // answer. No match, or a texture without a device object, counts as not resident.
    for (int32_t index = 0; index < 64; ++index) {
        const Texture* texture = GR_Texture_Get_If_Exists(index);
        if (texture && texture->pageIndex == 0) return texture->device && (texture->device->flags & DEVICE_TEXTURE_RESIDENT);
    }
    return false;
}

void GpuShapes(TVObjectBase* self, bool pushPop) {
    Draw(self, "draw_set_colour", {0xffffff});
    Draw(self, "draw_rectangle", {4, 4, 40, 40, 0});
    if (pushPop) {
        Draw(self, "gpu_push_state", {});
        // Mode 1 adds to the target, and the mask leaves green unwritten. The bar is pure green,
        // so it has nothing to add to the red and blue it may still write.
        Draw(self, "gpu_set_blendmode", {1});
        Draw(self, "gpu_set_colourwriteenable", {1, 0, 1, 1});
    }
    Draw(self, "draw_set_colour", {0x00ff00});
    Draw(self, "draw_set_alpha", {0.5});
    Draw(self, "draw_rectangle", {probe::GPU_BAR_LEFT, probe::GPU_BAR_TOP, probe::GPU_BAR_RIGHT, probe::GPU_BAR_BOTTOM, 0});
    // Takes back the blend mode and the mask. The red rectangle that follows shows whether that
    // worked, since it is drawn with the state from before the push.
    if (pushPop) Draw(self, "gpu_pop_state", {});
    Draw(self, "draw_set_colour", {0x0000ff});
    Draw(self, "draw_rectangle", {30, 10, 60, 44, 0});
    // Drawing alpha stays set between frames, so without this the next frame's white square would
    // be half transparent.
    Draw(self, "draw_set_alpha", {1});
}

// Sprite 0 into a cleared surface with the blend factors the caller sets; the pixel at (4, 4).
double GpuSurfacePixel(TVObjectBase* self, bool oneZero) {
    // Draws into a surface of its own, so the pixel read depends on the sprite and the blend
    // factors and not on what the screen holds.
    const double surface = CallBuiltin("surface_create", {Number(16), Number(16)}, self);
    Draw(self, "surface_set_target", {surface});
    Draw(self, "draw_clear_alpha", {0, 0});
    // Factors one and zero copy the source as it is. Over a target cleared to 0, normal blending
    // scales a colour by its alpha: a 200 at half alpha becomes 100, while here it stays 200.
    if (oneZero) Draw(self, "gpu_set_blendmode_ext", {2, 1});
    Draw(self, "draw_sprite", {0, 0, 0, 0});
    Draw(self, "gpu_set_blendmode", {0});
    Draw(self, "surface_reset_target", {});
    // Read after the target has been reset and before the surface is freed.
    const double pixel = CallBuiltin("surface_getpixel_ext", {Number(surface), Number(4), Number(4)}, self);
    Draw(self, "surface_free", {surface});
    return pixel;
}

void GpuDraw(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_gpu_Draw_0");
    static int frames = 0;
    ++frames;
    const std::string scene = GpuScene();
    Draw(self, "draw_clear", {0x402010});
    if (scene == "shapes" || scene == "pushpop") {
        GpuShapes(self, scene == "pushpop");
    } else if (scene == "sprites" || scene == "flush" || scene == "texflush") {
        // Sends off what was batched before the count is read, so that earlier drawing is not
        // counted with the two sprites.
        Draw(self, "draw_flush", {});
        const uint64_t before = platform::DisplayDevice_GetDrawCounters().draws;
        Draw(self, "draw_sprite", {0, 0, 8, 8});
        // A flush between the sprites keeps them from sharing a batch, so the number printed can
        // be compared with that of the "sprites" scene.
        if (scene == "flush") Draw(self, "draw_flush", {});
        Draw(self, "draw_sprite", {0, 0, 32, 8});
        // Without this the sprites could still be waiting in the batch when the counter is read.
        Draw(self, "draw_flush", {});
        g_DebugConsole->Output("probe: gpu draws %llu\n",
                               static_cast<unsigned long long>(platform::DisplayDevice_GetDrawCounters().draws - before));
        g_DebugConsole->Output("probe: gpu frame %d page resident %d\n", frames, PageResident() ? 1 : 0);
    } else if (scene == "blendext") {
        const double normal = GpuSurfacePixel(self, false), oneZero = GpuSurfacePixel(self, true);
        g_DebugConsole->Output("probe: gpu surface normal %.0f one-zero %.0f\n", normal, oneZero);
    }
}

void GpuStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_gpu_Step_0");
    static int steps = 0;
    ++steps;
    // Drops the textures once, in a single scene. The line printed here shows the page right after
    // the flush, and the next frame's line from GpuDraw shows whether drawing has brought it back.
    if (steps == probe::GPU_FLUSH_STEP && GpuScene() == "texflush") {
        Draw(self, "draw_texture_flush", {});
        g_DebugConsole->Output("probe: gpu flushed page resident %d\n", PageResident() ? 1 : 0);
    }
    if (steps == probe::PAINTER_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

// Begin steps so far, raised in LaterBeginStep and printed by the callback.
int s_laterStep = 0;

// Does not raise the count, so a callback that comes before the begin step of its step prints the
// previous number.
void LaterFired(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {
    g_DebugConsole->Output("probe: later fired in step %d\n", s_laterStep);
}

void LaterCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_later_Create_0");
    constexpr double kFrames = 1;  // time_source_units_frames
    RValue method;
    Value_InitUnset(&method);
    Value_SetObject(&method, Method_CreateNative(LaterFired, 0, false));
    // Asks for the callback after 3 frames. CallBuiltin frees `method` afterwards, so it is not
    // freed here.
    CallBuiltin("call_later", {Number(3), Number(kFrames), method}, self);
}

void LaterBeginStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_later_Step_1");
    // Prints the number of time sources beside the step, which shows the call's source while it
    // waits and whether it is gone after firing.
    g_DebugConsole->Output("probe: later step %d sources %d\n", ++s_laterStep, TimeSource_Count());
    if (s_laterStep == probe::LATER_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

void CrashCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_crash_Create_0");
    // Set before either failure, so that the frame carries a known line number when the game goes
    // down.
    frame.SetLine(probe::CRASH_LINE);
    const char* how = std::getenv("PROBE_CRASH");
    // One of two ways to fail: an exception that nothing here catches, or, for any other value of
    // the variable, the memory fault below.
    if (how && std::string(how) == "throw") throw std::runtime_error("probe: nobody catches this");
    // A page mapped without any access rights makes the read fault at an address that is known and
    // printed beforehand.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;
    g_DebugConsole->Output("probe: fault at %p\n", page);
    // volatile keeps the compiler from dropping or moving the read that is meant to fault.
    g_DebugConsole->Output("probe: read %d\n", *static_cast<volatile int*>(page));
}

constexpr char kSequenceCreatedName[] = "ovl_Script_seq_created";
constexpr char kSequenceCleanedName[] = "ovl_Script_seq_cleaned";

// A sequence's event function runs with the sequence instance as self.
template <const char* kWhich>
RValue* SequenceScript(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, kWhich);
    // The kind is checked before the casts below, so for any other self the line prints -1 twice
    // and no foreign memory is read.
    const bool instance = self && self->objectKind == OBJECT_KIND_SEQUENCE_INSTANCE;
    g_DebugConsole->Output("probe: sequence %s on instance %d of sequence %d\n", kWhich + sizeof("ovl_Script_seq_") - 1,
                           instance ? static_cast<CSequenceInstance*>(self)->id : -1,
                           instance ? static_cast<CSequenceInstance*>(self)->sequenceIndex : -1);
    return result;
}

// The tap's map entry, as a number; NaN when the map or the key is missing.
double TapEntry(const char* key) {
    // NaN cannot be confused with a real entry, whereas 0 would be a valid position.
    double found = std::nan("");
    if (const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("event_data"))))
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) == VALUE_STRING && std::string(entry->key.str->text) == key)
                found = Value_ToReal(&entry->value);
        });
    return found;
}

// Shared by both tap handlers, so their lines differ in one word and the numbers can be compared
// directly.
void PrintTap(const char* which) {
    g_DebugConsole->Output("probe: tap %s tapcount=%g rawpos=%g,%g\n", which, TapEntry("tapcount"), TapEntry("rawposX"),
                           TapEntry("rawposY"));
}

void ToucherTap(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_toucher_Gesture_0");
    PrintTap("own");
}

void ToucherGlobalTap(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_toucher_Gesture_64");
    PrintTap("global");
}

constexpr char kLayerBeginName[] = "ovl_Script_layer_begin";
constexpr char kLayerEndName[] = "ovl_Script_layer_end";

// Prints the ids of both sides, so the order of the pair shows which instance received the event.
void PhysicsContact(TVObjectBase* self, TVObjectBase* other) {
    CodeFrame frame(self, "ovl_Object_obj_dropper_Collision_0");
    g_DebugConsole->Output("probe: contact %d %d\n", static_cast<CInstance*>(self)->id, static_cast<CInstance*>(other)->id);
}

// An entry of the map that event_data names: a string as it is, a number as "%g" writes it; "?"
// when the map or the key is missing.
std::string EventDataText(const char* key) {
    std::string found = "?";
    if (const CDS_Map* map = DS_MapTable.Get(int32_t(ReadVariable("event_data"))))
        map->ForEachEntry([&](const DS_MapEntry* entry) {
            if (Value_Kind(&entry->key) != VALUE_STRING || std::string(entry->key.str->text) != key) return;
            if (Value_Kind(&entry->value) == VALUE_STRING) {
                found = entry->value.str->text;
                return;
            }
            // Large enough for what "%g" writes: the longest forms, such as -1.23457e+308, take 13
            // characters and the null.
            char number[32];
            std::snprintf(number, sizeof number, "%g", Value_ToReal(&entry->value));
            found = number;
        });
    return found;
}

// Raised by the begin step alone and printed in front of the event and script lines, so lines with
// the same number belong to the same step.
int s_orderStep = 0;

// One body for several events of the object. Type 7 is the group that holds the broadcast message;
// everything else is taken as a step event and told apart by its number.
void SequenceOrderEvent(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_seqorder_Step_0");
    if (Event_Context.type == 7) {
        g_DebugConsole->Output("probe: order %d broadcast %s %s\n", s_orderStep, EventDataText("event_type").c_str(),
                               EventDataText("message").c_str());
        return;
    }
    // Indexed by the event number: 0 is the step, 1 the begin step and 2 the end step. The range
    // check below guards this table.
    constexpr const char* kSteps[] = {"step", "begin step", "end step"};
    if (Event_Context.number == 1) ++s_orderStep;
    if (Event_Context.number < 0 || Event_Context.number > 2) return;
    g_DebugConsole->Output("probe: order %d %s\n", s_orderStep, kSteps[Event_Context.number]);
    // The run ends from the end step, so the last step still gets its begin and step lines.
    if (Event_Context.number == 2 && s_orderStep == probe::SEQUENCE_ORDER_LAST_STEP) NewRoom = NEW_ROOM_GAME_END;
}

constexpr char kOrderBeginName[] = "ovl_Script_seq_step_begin";
constexpr char kOrderStepName[] = "ovl_Script_seq_step";
constexpr char kOrderEndName[] = "ovl_Script_seq_step_end";
constexpr char kOrderMomentName[] = "ovl_Script_seq_moment";

template <const char* kWhich>
RValue* SequenceOrderScript(TVObjectBase* self, TVObjectBase*, RValue* result, int, RValue**) {
    CodeFrame frame(self, kWhich);
    // Cuts off the 11 characters of "ovl_Script_" and keeps the rest, so kOrderStepName prints as
    // "seq_step".
    g_DebugConsole->Output("probe: order %d %s\n", s_orderStep, kWhich + sizeof("ovl_Script_") - 1);
    return result;
}

void SequenceMoverStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_seqmover_Step_0");
    double head = -1;
    // Takes the room's first sequence element. The list may be empty and the element or its
    // instance may be gone, notably after SequenceKeeperStep has deleted it; in each case the head
    // stays -1.
    CLayerElement* element = Run_Room && !Run_Room->sequenceElements.empty()
                                 ? Layer_GetElement(Run_Room, Run_Room->sequenceElements[0])
                                 : nullptr;
    if (element && element->kind == LAYER_ELEMENT_SEQUENCE) {
        if (const CSequenceInstance* played =
                g_SequenceManager.GetInstance(static_cast<CLayerSequenceElement*>(element)->instance))
            head = played->headPosition;
    }
    const auto* mover = static_cast<const CInstance*>(self);
    // The head and the instance's own x and visibility go into one line, so the effect of the
    // sequence on the instance can be read off step by step.
    g_DebugConsole->Output("probe: mover head=%g x=%g visible=%d\n", head, double(mover->x),
                           (mover->instanceFlags & INSTANCE_FLAG_VISIBLE) ? 1 : 0);
}

// Has the one task of marking the moment, so its place in the output shows whether the mover went
// when the sequence element was deleted.
void SequenceMoverDestroy(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_seqmover_Destroy_0");
    g_DebugConsole->Output("probe: mover destroyed\n");
}

void SequenceKeeperStep(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_seqkeeper_Step_0");
    static int steps = 0;
    ++steps;
    if (steps == probe::SEQUENCE_KEEPER_DESTROY_STEP) {
        // Printed before the deletion, so that lines caused by it come after this one.
        g_DebugConsole->Output("probe: keeper deletes the sequence element\n");
        if (Run_Room && !Run_Room->sequenceElements.empty())
            Layer_DeleteElement(Run_Room, Run_Room->sequenceElements[0], false, false);
    }
    // Two more steps run after the deletion, which leaves room for lines that it causes later.
    if (steps == probe::SEQUENCE_KEEPER_DESTROY_STEP + 2) NewRoom = NEW_ROOM_GAME_END;
}

// An entry's position is its code index, so the order has to follow the indices in ProbeGame.h; an
// entry out of place makes the data file run the wrong body. The array takes its length from
// CODE_COUNT, and the compiler accepts too few entries, leaving the rest null. Event handlers take
// two parameters and scripts five, yet both are cast to one type, so the caller has to use the
// signature that fits the kind of code. The third column is set for the global and hello scripts
// and null elsewhere.
ScriptTableEntry s_scriptTable[probe::CODE_COUNT] = {
    {"ovl_GlobalScript_probe_init", reinterpret_cast<CodeFunction>(GlobalScript), &s_initRecord},
    {probe::HELLO_SCRIPT, reinterpret_cast<CodeFunction>(HelloScript), &s_helloRecord},
    {"ovl_Object_obj_probe_Create_0", reinterpret_cast<CodeFunction>(ObjectCreate), nullptr},
    {"ovl_RoomCC_rm_probe_0_Create", reinterpret_cast<CodeFunction>(RoomCreate), nullptr},
    {kPreCreateName, reinterpret_cast<CodeFunction>(Announce<kPreCreateName, kPreCreate>), nullptr},
    {kGameStartName, reinterpret_cast<CodeFunction>(Announce<kGameStartName, kGameStart>), nullptr},
    {kRoomStartName, reinterpret_cast<CodeFunction>(RoomStart), nullptr},
    {"ovl_Object_obj_probe_CleanUp_0", reinterpret_cast<CodeFunction>(ObjectCleanUp), nullptr},
    {kInstancePreName, reinterpret_cast<CodeFunction>(Announce<kInstancePreName, kInstancePre>), nullptr},
    {kInstanceName, reinterpret_cast<CodeFunction>(Announce<kInstanceName, kInstance>), nullptr},
    {"ovl_GlobalScript_probe_end", reinterpret_cast<CodeFunction>(GameEndScript), &s_endRecord},
    {"ovl_Object_obj_clock_Create_0", reinterpret_cast<CodeFunction>(ClockCreate), nullptr},
    {"ovl_Object_obj_clock_Step_0", reinterpret_cast<CodeFunction>(ClockStep), nullptr},
    {kClockAlarmName, reinterpret_cast<CodeFunction>(Announce<kClockAlarmName, kClockAlarm>), nullptr},
    {kClockEndName, reinterpret_cast<CodeFunction>(Announce<kClockEndName, kClockEnd>), nullptr},
    {"ovl_Object_obj_goto_Step_1", reinterpret_cast<CodeFunction>(GotoBeginStep), nullptr},
    {kGotoLaterName, reinterpret_cast<CodeFunction>(Announce<kGotoLaterName, kGotoLater>), nullptr},
    {"ovl_Object_obj_typist_Step_0", reinterpret_cast<CodeFunction>(TypistStep), nullptr},
    {kTypistPressName, reinterpret_cast<CodeFunction>(Announce<kTypistPressName, kTypistPress>), nullptr},
    {kTypistReleaseName, reinterpret_cast<CodeFunction>(Announce<kTypistReleaseName, kTypistRelease>), nullptr},
    {"ovl_Object_obj_timeline_Create_0", reinterpret_cast<CodeFunction>(TimelineCreate), nullptr},
    {"ovl_Object_obj_timeline_Step_1", reinterpret_cast<CodeFunction>(TimelineBeginStep), nullptr},
    {"ovl_Object_obj_timeline_Step_0", reinterpret_cast<CodeFunction>(TimelineStep), nullptr},
    {"ovl_Object_obj_timeline_Moment_0", reinterpret_cast<CodeFunction>(TimelineMoment), nullptr},
    {"ovl_Object_obj_mover_Create_0", reinterpret_cast<CodeFunction>(MoverCreate), nullptr},
    {"ovl_Object_obj_pather_Create_0", reinterpret_cast<CodeFunction>(PatherCreate), nullptr},
    {kEndOfPathName, reinterpret_cast<CodeFunction>(Announce<kEndOfPathName, kEndOfPath>), nullptr},
    {"ovl_Object_obj_mover_Step_2", reinterpret_cast<CodeFunction>(MotionEndStep), nullptr},
    {"ovl_Object_obj_pace_Step_0", reinterpret_cast<CodeFunction>(PaceStep), nullptr},
    {"ovl_Object_obj_async_Create_0", reinterpret_cast<CodeFunction>(AsyncCreate), nullptr},
    {"ovl_Object_obj_async_Other_69", reinterpret_cast<CodeFunction>(AsyncOther69), nullptr},
    {"ovl_Object_obj_async_Step_0", reinterpret_cast<CodeFunction>(AsyncStep), nullptr},
    {"ovl_Object_obj_bumper_Create_0", reinterpret_cast<CodeFunction>(BumperCreate), nullptr},
    {"ovl_Object_obj_bumper_Collision_0", reinterpret_cast<CodeFunction>(BumperCollision), nullptr},
    {"ovl_Object_obj_bumper_Step_2", reinterpret_cast<CodeFunction>(BumperEndStep), nullptr},
    {"ovl_Object_obj_prober_Step_0", reinterpret_cast<CodeFunction>(ProberStep), nullptr},
    {"ovl_Object_obj_walls_Create_0", reinterpret_cast<CodeFunction>(WallsCreate), nullptr},
    {"ovl_Object_obj_walls_Step_0", reinterpret_cast<CodeFunction>(WallsStep), nullptr},
    {"ovl_Object_obj_painter_Draw_0", reinterpret_cast<CodeFunction>(PainterDraw), nullptr},
    {"ovl_Object_obj_painter_Step_0", reinterpret_cast<CodeFunction>(PainterStep), nullptr},
    {"ovl_Object_obj_dialog_Create_0", reinterpret_cast<CodeFunction>(DialogCreate), nullptr},
    {"ovl_Object_obj_keeper_Step_0", reinterpret_cast<CodeFunction>(KeeperStep), nullptr},
    {"ovl_Object_obj_sound_Create_0", reinterpret_cast<CodeFunction>(SoundCreate), nullptr},
    {"ovl_Object_obj_sound_Step_0", reinterpret_cast<CodeFunction>(SoundStep), nullptr},
    {"ovl_Object_obj_sound_Other_80", reinterpret_cast<CodeFunction>(SoundOther80), nullptr},
    {"ovl_Object_obj_shapes_Draw_0", reinterpret_cast<CodeFunction>(ShapesDraw), nullptr},
    {"ovl_Object_obj_counter_Create_0", reinterpret_cast<CodeFunction>(CounterCreate), nullptr},
    {"ovl_Object_obj_counter_Step_1", reinterpret_cast<CodeFunction>(CounterStep), nullptr},
    {"ovl_Object_obj_counter_KeyPress_39", reinterpret_cast<CodeFunction>(CounterKeyPress), nullptr},
    {"ovl_Object_obj_scribe_Draw_0", reinterpret_cast<CodeFunction>(ScribeDraw), nullptr},
    {"ovl_Object_obj_group_Create_0", reinterpret_cast<CodeFunction>(GroupCreate), nullptr},
    {"ovl_Object_obj_group_Other_72", reinterpret_cast<CodeFunction>(GroupOther72), nullptr},
    {"ovl_Object_obj_group_Step_0", reinterpret_cast<CodeFunction>(GroupStep), nullptr},
    {"ovl_Object_obj_sprites_Draw_0", reinterpret_cast<CodeFunction>(SpritesDraw), nullptr},
    {"ovl_Object_obj_sprites_Step_0", reinterpret_cast<CodeFunction>(SpritesStep), nullptr},
    {"ovl_Object_obj_music_Create_0", reinterpret_cast<CodeFunction>(MusicCreate), nullptr},
    {"ovl_Object_obj_music_Other_75", reinterpret_cast<CodeFunction>(MusicOther75), nullptr},
    {"ovl_Object_obj_music_Step_0", reinterpret_cast<CodeFunction>(MusicStep), nullptr},
    {"ovl_Object_obj_pages_Draw_0", reinterpret_cast<CodeFunction>(PagesDraw), nullptr},
    {"ovl_Object_obj_landmarks_Draw_0", reinterpret_cast<CodeFunction>(LandmarksDraw), nullptr},
    {"ovl_Object_obj_landmarks_Step_0", reinterpret_cast<CodeFunction>(LandmarksStep), nullptr},
    {"ovl_Object_obj_walker_Step_0", reinterpret_cast<CodeFunction>(WalkerStep), nullptr},
    {"ovl_Object_obj_walker_Draw_0", reinterpret_cast<CodeFunction>(WalkerDraw), nullptr},
    {"ovl_Object_obj_scripter_Create_0", reinterpret_cast<CodeFunction>(ScripterCreate), nullptr},
    {"ovl_Object_obj_scripter_Step_0", reinterpret_cast<CodeFunction>(ScripterStep), nullptr},
    {kLayerBeginName, reinterpret_cast<CodeFunction>(LayerScript<kLayerBeginName>), nullptr},
    {kLayerEndName, reinterpret_cast<CodeFunction>(LayerScript<kLayerEndName>), nullptr},
    {"ovl_Object_obj_toggler_Step_0", reinterpret_cast<CodeFunction>(TogglerStep), nullptr},
    {"ovl_Object_obj_surface_off_Create_0", reinterpret_cast<CodeFunction>(SurfaceOffCreate), nullptr},
    {"ovl_Object_obj_gpu_Draw_0", reinterpret_cast<CodeFunction>(GpuDraw), nullptr},
    {"ovl_Object_obj_gpu_Step_0", reinterpret_cast<CodeFunction>(GpuStep), nullptr},
    {"ovl_Object_obj_later_Create_0", reinterpret_cast<CodeFunction>(LaterCreate), nullptr},
    {"ovl_Object_obj_later_Step_1", reinterpret_cast<CodeFunction>(LaterBeginStep), nullptr},
    {"ovl_Object_obj_follower_Create_0", reinterpret_cast<CodeFunction>(FollowerCreate), nullptr},
    {"ovl_Object_obj_video_Create_0", reinterpret_cast<CodeFunction>(VideoCreate), nullptr},
    {"ovl_Object_obj_video_Other_4", reinterpret_cast<CodeFunction>(VideoRoomStart), nullptr},
    {"ovl_Object_obj_video_Step_0", reinterpret_cast<CodeFunction>(VideoStep), nullptr},
    {"ovl_Object_obj_video_Draw_0", reinterpret_cast<CodeFunction>(VideoDrawEvent), nullptr},
    {"ovl_Object_obj_video_Other_70", reinterpret_cast<CodeFunction>(VideoOther70), nullptr},
    {"ovl_Object_obj_crash_Create_0", reinterpret_cast<CodeFunction>(CrashCreate), nullptr},
    {"ovl_Object_obj_dropper_Collision_0", reinterpret_cast<CodeFunction>(PhysicsContact), nullptr},
    {kSequenceCreatedName, reinterpret_cast<CodeFunction>(SequenceScript<kSequenceCreatedName>), nullptr},
    {kSequenceCleanedName, reinterpret_cast<CodeFunction>(SequenceScript<kSequenceCleanedName>), nullptr},
    {"ovl_Object_obj_toucher_Gesture_0", reinterpret_cast<CodeFunction>(ToucherTap), nullptr},
    {"ovl_Object_obj_toucher_Gesture_64", reinterpret_cast<CodeFunction>(ToucherGlobalTap), nullptr},
    {"ovl_Object_obj_dialog_Other_63", reinterpret_cast<CodeFunction>(DialogOther63), nullptr},
    {"ovl_Object_obj_director_Create_0", reinterpret_cast<CodeFunction>(probe::PhysicsDirectorCreate), nullptr},
    {"ovl_Object_obj_director_Step_0", reinterpret_cast<CodeFunction>(probe::PhysicsDirectorStep), nullptr},
    {"ovl_Object_obj_director_Draw_0", reinterpret_cast<CodeFunction>(probe::PhysicsDirectorDraw), nullptr},
    {"ovl_Object_obj_faller_Create_0", reinterpret_cast<CodeFunction>(probe::PhysicsFallerCreate), nullptr},
    {"ovl_Object_obj_body_Step_2", reinterpret_cast<CodeFunction>(probe::PhysicsBodyEndStep), nullptr},
    {"ovl_Object_obj_swing_Draw_0", reinterpret_cast<CodeFunction>(probe::PhysicsSwingDraw), nullptr},
    {"ovl_Object_obj_seqorder_Step_0", reinterpret_cast<CodeFunction>(SequenceOrderEvent), nullptr},
    {kOrderBeginName, reinterpret_cast<CodeFunction>(SequenceOrderScript<kOrderBeginName>), nullptr},
    {kOrderStepName, reinterpret_cast<CodeFunction>(SequenceOrderScript<kOrderStepName>), nullptr},
    {kOrderEndName, reinterpret_cast<CodeFunction>(SequenceOrderScript<kOrderEndName>), nullptr},
    {kOrderMomentName, reinterpret_cast<CodeFunction>(SequenceOrderScript<kOrderMomentName>), nullptr},
    {"ovl_Object_obj_seqmover_Step_0", reinterpret_cast<CodeFunction>(SequenceMoverStep), nullptr},
    {"ovl_Object_obj_seqmover_Destroy_0", reinterpret_cast<CodeFunction>(SequenceMoverDestroy), nullptr},
    {"ovl_Object_obj_seqkeeper_Step_0", reinterpret_cast<CodeFunction>(SequenceKeeperStep), nullptr},
    {"ovl_Object_obj_elements_Create_0", reinterpret_cast<CodeFunction>(probe::ElementsCreate), nullptr},
    {"ovl_Object_obj_elements_Step_0", reinterpret_cast<CodeFunction>(probe::ElementsStep), nullptr},
    {"ovl_Object_obj_seqbuilder_Create_0", reinterpret_cast<CodeFunction>(probe::SequenceBuilderCreate), nullptr},
    {"ovl_Object_obj_rbhost_Create_0", reinterpret_cast<CodeFunction>(probe::RollbackHostCreate), nullptr},
    {"ovl_Object_obj_rbhost_Step_0", reinterpret_cast<CodeFunction>(probe::RollbackHostStep), nullptr},
    {"ovl_Object_obj_rbplayer_Step_0", reinterpret_cast<CodeFunction>(probe::RollbackPlayerStep), nullptr},
};

}  // namespace

// Stores pointers to this file's static arrays and copies nothing, so they stay valid for as long
// as the process runs.
void CompiledCodeLinkTable_Fill(CompiledCodeLinkTable* table) {
    // PROBE_FAIL_DEVICE=<HRESULT> makes every device creation fail with that code, so that a test
    // sees start-up report it and stop; the game data loads before the device is made.
    if (const char* code = std::getenv("PROBE_FAIL_DEVICE"))
        platform::DisplayDevice_FailCreation(platform::HRESULT(uint32_t(std::strtoul(code, nullptr, 0))));
    table->globalSlotCount = 1;
    table->instanceSlotCount = 1;
    // The script table is passed with its length, while the two reference lists below end in null.
    table->scriptTableLength = probe::CODE_COUNT;
    table->variableReferences = s_variables;
    table->functionReferences = s_functions;
    table->scriptTable = s_scriptTable;
    table->stackTraceHead = &StackTrace_Head;
}
