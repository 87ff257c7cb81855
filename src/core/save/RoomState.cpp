// A room's record in a saved game: its settings, backgrounds, views, old-style tiles, layers and
// both instance lists.
#include "core/rooms/Room.h"
#include "core/startup/RunnerSettings.h"
#include "data/buffers/SaveStream.h"
#include "layers/Layers.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/memory/MemoryManager.h"
#include "runtime/values/Double.h"

#include <memory>

namespace {

// The fewest bytes a record of each kind takes, which bounds what a count may claim.
constexpr int64_t kTileBytes = 56;
constexpr int64_t kLayerBytes = 61;
// The 184 bytes are 46 fields of four bytes: an instance with no path block and no script
// variables. Those optional parts only lengthen a record, so a valid count still passes the bound.
constexpr int64_t kInstanceBytes = 184;

// The record carries no field names or tags, so the order of these writes is the format.
// ReadBackground must take the same fields with the same widths, or everything after them in the
// save shifts.
void WriteBackground(IBuffer* buffer, const RoomBackground& b) {
    SaveWrite::Bool(buffer, b.visible);
    SaveWrite::Bool(buffer, b.foreground);
    SaveWrite::S32(buffer, b.index);
    SaveWrite::F32(buffer, b.x);
    SaveWrite::F32(buffer, b.y);
    SaveWrite::Bool(buffer, b.htiled);
    SaveWrite::Bool(buffer, b.vtiled);
    for (float field : {b.hspeed, b.vspeed, b.xscale, b.yscale}) SaveWrite::F32(buffer, field);
    SaveWrite::S32(buffer, int32_t(b.blend));
    SaveWrite::F32(buffer, b.alpha);
}

void ReadBackground(SaveReader& in, RoomBackground* b) {
    b->visible = in.Bool();
    b->foreground = in.Bool();
    b->index = in.S32();
    b->x = in.F32();
    b->y = in.F32();
    b->htiled = in.Bool();
    b->vtiled = in.Bool();
    for (float* field : {&b->hspeed, &b->vspeed, &b->xscale, &b->yscale}) *field = in.F32();
    b->blend = uint32_t(in.S32());
    b->alpha = in.F32();
}

void WriteView(IBuffer* buffer, const RoomView& v) {
    SaveWrite::Bool(buffer, v.visible);
    // The view rectangle is stored in whole pixels.
    for (float field : {v.viewX, v.viewY, v.viewW, v.viewH}) SaveWrite::S32(buffer, Double_TruncToInt32(field));
    for (int32_t field : {v.portX, v.portY, v.portW, v.portH}) SaveWrite::S32(buffer, field);
    SaveWrite::F32(buffer, v.angle);
    for (int32_t field : {v.borderH, v.borderV, v.speedH, v.speedV, v.followObject, v.surfaceId, v.camera})
        SaveWrite::S32(buffer, field);
}

// Mirrors WriteView field by field. The view rectangle comes back as whole numbers: a viewX of
// 10.75 is written as 10 and read as 10.0, while the angle keeps its fraction.
void ReadView(SaveReader& in, RoomView* v) {
    v->visible = in.Bool();
    for (float* field : {&v->viewX, &v->viewY, &v->viewW, &v->viewH}) *field = float(in.S32());
    for (int32_t* field : {&v->portX, &v->portY, &v->portW, &v->portH}) *field = in.S32();
    v->angle = in.F32();
    for (int32_t* field : {&v->borderH, &v->borderV, &v->speedH, &v->speedV, &v->followObject, &v->surfaceId, &v->camera})
        *field = in.S32();
}

// Fourteen fields of four bytes, the visible flag included, make up the 56 of kTileBytes. A field
// added here also belongs in ReadTile, at the same place, and in that constant.
void WriteTile(IBuffer* buffer, const RoomTile& t) {
    SaveWrite::F32(buffer, t.x);
    SaveWrite::F32(buffer, t.y);
    for (int32_t field : {t.background, t.sourceLeft, t.sourceTop, t.width, t.height}) SaveWrite::S32(buffer, field);
    SaveWrite::F32(buffer, t.depth);
    SaveWrite::S32(buffer, t.id);
    SaveWrite::F32(buffer, t.xscale);
    SaveWrite::F32(buffer, t.yscale);
    SaveWrite::S32(buffer, int32_t(t.blend));
    SaveWrite::F32(buffer, t.alpha);
    SaveWrite::Bool(buffer, t.visible != 0);
}

RoomTile ReadTile(SaveReader& in) {
    RoomTile t;
    t.x = in.F32();
    t.y = in.F32();
    for (int32_t* field : {&t.background, &t.sourceLeft, &t.sourceTop, &t.width, &t.height}) *field = in.S32();
    t.depth = in.F32();
    t.id = in.S32();
    t.xscale = in.F32();
    t.yscale = in.F32();
    t.blend = uint32_t(in.S32());
    t.alpha = in.F32();
    // The flag is normalised on the way through: a nonzero value such as 5 is written as true and
    // returns as 1.
    t.visible = in.Bool() ? 1 : 0;
    return t;
}

// Walks the list twice, because the count has to stand before the records for ReadInstances to
// know how many to make. Nothing may join or leave the list between the two walks.
void WriteInstances(IBuffer* buffer, const InstanceLinkList& list) {
    int32_t count = 0;
    for (const CInstance* instance = list.head; instance; instance = instance->roomLink.next) ++count;
    SaveWrite::S32(buffer, count);
    for (CInstance* instance = list.head; instance; instance = instance->roomLink.next) instance->WriteState(buffer);
}

// Instances made from a record, in the room's list but in none of the runner's tables: the id map,
// the objects' lists and the layers take them only when the whole save has been read.
bool ReadInstances(SaveReader& in, InstanceLinkList& list, uint32_t extraFlags) {
    for (int32_t n = in.Count(kInstanceBytes); n > 0 && !in.Failed(); --n) {
        auto* instance = new CInstance(0, 0, 0, 0, false);
        // The collector learns of the instance before its record is read, since ReadState creates
        // the script variables with this instance as their owner.
        if (g_RunnerSettings.garbageCollectorEnabled) GC_AddToGlobalContainer(instance);
        // Appended before reading, so that an instance whose record fails halfway can still be
        // reached through the room's list.
        list.Append(instance);
        // Passing false for live makes SetObjectIndex get false as well, whatever the saved flags
        // say.
        if (!instance->ReadState(in, false)) return false;
        // This has to follow ReadState, which replaces instanceFlags with the saved ones and would
        // wipe out a flag set earlier.
        instance->instanceFlags |= extraFlags;
    }
    return !in.Failed();
}

}  // namespace

void CRoom::WriteState(IBuffer* buffer) {
    // A room uses physics when its data gives it a world or once a script made one in it.
    if (physicsWorld || world) Error_Report("ERROR: game_save unavailable for rooms using physics");
    SaveWrite::String(buffer, caption);
    for (int32_t field : {width, height, speed}) SaveWrite::S32(buffer, field);
    SaveWrite::Bool(buffer, persistent);
    SaveWrite::U32(buffer, colour);
    SaveWrite::Bool(buffer, showColour);
    // Rooms run compiled code: there is no code text to carry.
    SaveWrite::String(buffer, "");
    // No count is written for backgrounds or views: both directions loop over the room's own
    // arrays, so the array lengths are part of the format. Tiles, layers and instances do have a
    // count in front.
    for (const RoomBackground& background : backgrounds) WriteBackground(buffer, background);
    SaveWrite::Bool(buffer, enableViews);
    for (const RoomView& view : views) WriteView(buffer, view);
    SaveWrite::S32(buffer, int32_t(tiles.size()));
    for (const RoomTile& tile : tiles) WriteTile(buffer, tile);
    SaveWrite::S32(buffer, layers.count);
    for (CLayer* layer = layers.head; layer; layer = layer->next) layer->WriteState(buffer);
    // The active list goes first. The records do not say which list they came from, so ReadState
    // relies on this order.
    WriteInstances(buffer, activeList);
    WriteInstances(buffer, deactivatedList);
}

// Overwrites the room's fields as it goes and answers false at the first sign of failure, which
// leaves a mixture of old and new values. The caller needs a room whose former state it can afford
// to lose.
bool CRoom::ReadState(SaveReader& in) {
    const std::string savedCaption = in.String();
    MemoryManager_Free(caption);
    // The text is held in a local string, so freeing the old caption first does no harm. An empty
    // caption is kept as null.
    caption = savedCaption.empty() ? nullptr : MemoryManager_StrDup(savedCaption.c_str(), __FILE__, __LINE__);
    for (int32_t* field : {&width, &height, &speed}) *field = in.S32();
    persistent = in.Bool();
    colour = in.U32();
    showColour = in.Bool();
    // Steps over the code text that WriteState leaves empty; without this read the backgrounds
    // would start at the wrong byte.
    in.String();
    for (RoomBackground& background : backgrounds) ReadBackground(in, &background);
    enableViews = in.Bool();
    for (RoomView& view : views) ReadView(in, &view);
    tiles.clear();
    for (int32_t n = in.Count(kTileBytes); n > 0 && !in.Failed(); --n) tiles.push_back(ReadTile(in));
    // Follows the new tile list: three tiles give 2, and none give -1.
    lastTileIndex = int32_t(tiles.size()) - 1;
    for (int32_t n = in.Count(kLayerBytes); n > 0 && !in.Failed(); --n) {
        // Layers read straight from the underlying buffer, so their failure must be passed on to
        // the reader by hand for the checks below to see it.
        if (!Layer_ReadFromBuffer(this, in.Buffer())) in.Fail();
    }
    if (in.Failed()) return false;
    // The second list is not read when the first one fails. Its instances also get the flag that
    // marks them as members of the deactivated list.
    return ReadInstances(in, activeList, 0) &&
           ReadInstances(in, deactivatedList, INSTANCE_FLAG_IN_DEACTIVATED_LIST);
}

void CRoom::DeleteAllInstances() {
    DeleteActiveInstances();
    DeleteDeactivatedInstances();
}
