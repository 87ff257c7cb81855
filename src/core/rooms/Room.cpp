/*
 * Turns a room record of the data file into a CRoom, copies one room into another, and takes rooms
 * apart again. Loading starts from Clear and fills in settings, placed-instance records, tiles and
 * layers; CopyFrom with create then makes instances from the records. An instance sits on the
 * active or the deactivated list, and UpdateActiveLists moves it across when its deactivated flag
 * no longer matches the list. The destructor makes the room the running one while its instances
 * are cleaned up, then leaves the deleting to Clear.
 */
#include "core/rooms/Room.h"

#include "core/datafile/CodeReference.h"
#include "core/objects/Event.h"
#include "core/objects/EventDispatch.h"
#include "core/datafile/GameData.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstancePhysics.h"
#include "core/objects/ObjectClass.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "layers/sequences/SequenceManager.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/values/Double.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/memory/MemoryManager.h"
#include "simulation/FrameClock.h"
#include "simulation/physics/PhysicsWorld.h"

#include <algorithm>
#include <climits>

namespace {

// Fields of a room record.
constexpr uint32_t kCaption = 4, kWidth = 8, kHeight = 12, kSpeed = 16, kPersistent = 20, kColour = 24;
constexpr uint32_t kShowColour = 28, kCreationCode = 32, kFlags = 36, kBackgrounds = 40, kViews = 44;
constexpr uint32_t kInstances = 48, kTiles = 52, kPhysicsWorld = 56, kGravityX = 76, kGravityY = 80;
constexpr uint32_t kPixelsToMetres = 84, kLayers = 88, kSequences = 92;
// The room record's format version sits in the upper half of its flags word; records above
// version 1 carry a layer list, above version 2 a sequence list as well.
constexpr uint32_t kFlagsVersionShift = 16;
// These bits lie in the lower half of the flags word. The third has the opposite sense to the
// field it fills: LoadFromChunk sets clearDisplay when the bit is absent.
constexpr uint32_t kFlagEnableViews = 0x1, kFlagClearBeforeViews = 0x2, kFlagKeepDisplay = 0x4;
constexpr uint32_t kInstanceRecordSize = 48, kTileRecordSize = 48;
constexpr int32_t kBackgroundRecordWords = 10, kViewRecordWords = 14;

// The room owns the copy and frees it with MemoryManager_Free, so two rooms must not share one
// block. Null text stays null.
char* CopyText(const char* text) { return text ? MemoryManager_StrDup(text, __FILE__, __LINE__) : nullptr; }

bool HasCode() { return g_GameData.hasCodeChunk || Code_LinkTable != nullptr; }

// A table of the record: a count, then that many offsets of records of recordSize bytes. Gives the
// record offsets; an offset of 0 is an empty table.
bool ReadTable(GameDataView& file, uint32_t tableOffset, uint32_t recordSize, std::vector<uint32_t>* records) {
    records->clear();
    if (tableOffset == 0) return true;
    const uint32_t count = file.U32(tableOffset);
    // The arithmetic is widened to 64 bits because a damaged count could wrap it: 0x40000000 times
    // 4 is 0 in 32 bits and would pass the check.
    if (!file.Require(uint64_t(tableOffset) + 4, uint64_t(count) * 4)) return false;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = file.U32(uint64_t(tableOffset) + 4 + uint64_t(i) * 4);
        // Checking the whole record here lets LoadFromChunk read at fixed offsets: the last field
        // of a view record starts at 52 and ends at 56, exactly 14 words.
        if (!file.Require(record, recordSize)) return false;
        records->push_back(record);
    }
    return true;
}

// The code-table position of a code index of the record, -1 for no code.
int32_t CodePosition(int32_t codeIndex) { return codeIndex == -1 ? -1 : Code_AddToTable(codeIndex, 0); }

// The room's sequence list: a count, then that many sequence indices, which become the room's
// "Sequence" layer. An offset of 0 is no list.
bool ReadSequenceList(CRoom* room, GameDataView& file, uint32_t listOffset) {
    if (listOffset == 0) return true;
    const uint32_t count = file.U32(listOffset);
    // The count becomes the first int32 of the list below, so one above INT32_MAX is refused
    // before it could turn negative.
    if (file.Failed() || count > INT32_MAX || !file.Require(uint64_t(listOffset) + 4, uint64_t(count) * 4)) {
        file.Fail();
        return false;
    }
    // The list carries its length in front: sequences 7 and 9 are passed as {2, 7, 9}.
    std::vector<int32_t> list{int32_t(count)};
    for (uint32_t i = 0; i < count; ++i) list.push_back(file.I32(uint64_t(listOffset) + 4 + uint64_t(i) * 4));
    Layer_InitPools();
    Sequence_AddRoomSequencesLayer(room, list.data());
    return true;
}

// A colour of 0x80FF0000 gives a blend of 0xFF0000 and an alpha of 128/255, about 0.5.
void ApplyColour(CInstance* instance, uint32_t colour) {
    instance->imageBlend = int32_t(colour & 0xffffff);
    instance->imageAlpha = float(colour >> 24) / 255.0f;
}

}  // namespace

// Run_Room names this room until the end, so that the CleanUp events run with their own room as
// the running one. Afterwards the previous value is put back, or null if this room was the running
// one, so that no pointer to the deleted room stays there.
CRoom::~CRoom() {
    CRoom* const running = Run_Room;
    Run_Room = this;
    if (g_GameData.version2) {
        // An instance can be flagged deactivated while it is still on the active list, until
        // UpdateActiveLists runs; the first mask passes over it. The second mask leaves that flag
        // out, since it is the normal state on the deactivated list.
        constexpr uint32_t skipActive = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_DEACTIVATED | INSTANCE_FLAG_PERSISTENT;
        constexpr uint32_t skipDeactivated = INSTANCE_FLAG_DESTROYED | INSTANCE_FLAG_PERSISTENT;
        for (auto [list, skip] : {std::pair{&activeList, skipActive}, std::pair{&deactivatedList, skipDeactivated}}) {
            for (CInstance* instance = list->head; instance;) {
                CInstance* next = instance->roomLink.next;
                if (!(instance->instanceFlags & skip)) {
                    instance->instanceFlags |= INSTANCE_FLAG_DESTROYING;
                    Event_Perform(instance, instance, EVENT_CLEANUP, 0);
                }
                instance = next;
            }
        }
    }
    // Persistent instances bound for the next room leave instead of being deleted with the room.
    for (CInstance* instance = activeList.head; instance;) {
        CInstance* next = instance->roomLink.next;
        // This must come before Clear, which deletes the instances still on the lists.
        if (Run_IsCarriedInstance(instance->id)) DetachInstance(instance);
        instance = next;
    }
    Clear();
    MemoryManager_Free(caption);
    MemoryManager_Free(name);
    Run_Room = running == this ? nullptr : running;
}

// LoadFromChunk starts from here too, so a field that it does not read keeps the default set here.
// The name is left alone: Room_LoadChunk sets it before loading, and the destructor frees it.
void CRoom::Clear() {
    // The layers go first: their instance elements still reach the instances they hold.
    Layer_ClearRoom(this);
    lastTileIndex = -1;
    MemoryManager_Free(caption);
    caption = nullptr;
    speed = 30;
    width = 640;
    height = 480;
    persistent = false;
    colour = 0xC0C0C0;
    showColour = true;
    for (RoomBackground& background : backgrounds) background = RoomBackground();
    enableViews = clearBeforeViews = clearDisplay = false;
    for (RoomView& view : views) view = RoomView();
    creationCode = nullptr;
    physicsWorld = false;
    physicsGravityX = physicsGravityY = 0;
    physicsPixelsToMetres = 0;
    // The world lets go of the instances' bodies before the instances go.
    delete world;
    world = nullptr;
    DeleteActiveInstances();
    DeleteDeactivatedInstances();
    madeInstanceIds.clear();
    instanceRecords.clear();
    tiles.clear();
    sequenceElements.clear();
}

void CRoom::InitBlank() { Clear(); }

// With version2 the room's own speed is ignored. Otherwise the result is the speed field, so
// LoadFromChunk has to read that field before it creates the physics world, which would get the
// default of 30 instead.
int32_t CRoom::GameSpeed() const {
    return g_GameData.version2 ? Double_TruncToInt32(GameSpeedClock.GetFPS()) : speed;
}

// A failure returns at once and leaves the room partly filled, still to be deleted by its owner.
// The single reads are not checked one by one: the file's failed state is tested after the tables
// and again at the end.
bool CRoom::LoadFromChunk(GameDataView& file, uint32_t at) {
    Clear();
    caption = CopyText(file.String(file.U32(at + kCaption)));
    width = file.I32(at + kWidth);
    height = file.I32(at + kHeight);
    speed = file.I32(at + kSpeed);
    persistent = file.U32(at + kPersistent) != 0;
    colour = file.U32(at + kColour);
    showColour = file.U32(at + kShowColour) != 0;
    const int32_t codeIndex = file.I32(at + kCreationCode);
    const uint32_t flags = file.U32(at + kFlags);
    enableViews = (flags & kFlagEnableViews) != 0;
    clearBeforeViews = (flags & kFlagClearBeforeViews) != 0;
    clearDisplay = (flags & kFlagKeepDisplay) == 0;
    if (g_GameData.formatVersion > 5) {
        physicsWorld = file.U32(at + kPhysicsWorld) != 0;
        // Gravity is held in whole numbers, so a fraction in the file's float is gone before the
        // world is created.
        physicsGravityX = Double_TruncToInt32(file.F32(at + kGravityX));
        physicsGravityY = Double_TruncToInt32(file.F32(at + kGravityY));
        physicsPixelsToMetres = file.F32(at + kPixelsToMetres);
        if (physicsWorld) {
            world = CPhysicsWorld::Create(physicsPixelsToMetres, GameSpeed(), float(physicsGravityX),
                                          float(physicsGravityY));
        }
    }

    std::vector<uint32_t> backgroundRecords, viewRecords, instanceOffsets, tileOffsets;
    if (!ReadTable(file, file.U32(at + kBackgrounds), kBackgroundRecordWords * 4, &backgroundRecords) ||
        !ReadTable(file, file.U32(at + kViews), kViewRecordWords * 4, &viewRecords) ||
        !ReadTable(file, file.U32(at + kInstances), kInstanceRecordSize, &instanceOffsets) ||
        !ReadTable(file, file.U32(at + kTiles), kTileRecordSize, &tileOffsets) || file.Failed()) {
        return false;
    }
    // The records are written by position into fixed arrays of eight, so a ninth would land past
    // the end.
    if (backgroundRecords.size() > ROOM_BACKGROUND_COUNT || viewRecords.size() > ROOM_VIEW_COUNT) {
        g_DebugConsole->Output("Room %s has more than %d backgrounds or views\n", name ? name : "", ROOM_VIEW_COUNT);
        return false;
    }
    // The references of the room and of each placed instance are checked before CodePosition
    // enters them in the code table. Offsets 16 and 44 of an instance record hold its creation
    // code and its pre-create code.
    bool codeValid = Code_IsValidReference(codeIndex, CodeKind::RoomCode);
    for (uint32_t record : instanceOffsets) {
        codeValid = codeValid && Code_IsValidReference(file.I32(record + 16), CodeKind::RoomCode) &&
                    Code_IsValidReference(file.I32(record + 44), CodeKind::RoomCode);
    }
    if (!codeValid) {
        g_DebugConsole->Output("Room %s refers to code that does not exist\n", name ? name : "");
        return false;
    }
    if (HasCode() && codeIndex != -1) creationCode = Code_GetByIndex(Code_AddToTable(codeIndex, 0));

    for (size_t i = 0; i < backgroundRecords.size(); ++i) {
        const uint32_t r = backgroundRecords[i];
        RoomBackground& b = backgrounds[i];
        // Scale, blend and alpha are not read here and keep the defaults that Clear gave them.
        b.visible = file.U32(r) != 0;
        b.foreground = file.U32(r + 4) != 0;
        b.index = file.I32(r + 8);
        b.x = float(file.I32(r + 12));
        b.y = float(file.I32(r + 16));
        b.htiled = file.U32(r + 20) != 0;
        b.vtiled = file.U32(r + 24) != 0;
        b.hspeed = float(file.I32(r + 28));
        b.vspeed = float(file.I32(r + 32));
    }
    for (size_t i = 0; i < viewRecords.size(); ++i) {
        const uint32_t r = viewRecords[i];
        RoomView& v = views[i];
        // The angle, surface and camera of a view are not read; they stay at 0, -1 and -1.
        v.visible = file.U32(r) != 0;
        v.viewX = float(file.I32(r + 4));
        v.viewY = float(file.I32(r + 8));
        v.viewW = float(file.I32(r + 12));
        v.viewH = float(file.I32(r + 16));
        v.portX = file.I32(r + 20);
        v.portY = file.I32(r + 24);
        v.portW = file.I32(r + 28);
        v.portH = file.I32(r + 32);
        v.borderH = file.I32(r + 36);
        v.borderV = file.I32(r + 40);
        v.speedH = file.I32(r + 44);
        v.speedV = file.I32(r + 48);
        v.followObject = file.I32(r + 52);
    }
    for (uint32_t r : instanceOffsets) {
        // The values are given by position, so their order has to follow the fields of
        // RoomInstanceRecord. Both code indices become code-table positions here, the form that
        // CopyFrom hands to Code_GetByIndex.
        instanceRecords.push_back({file.I32(r), file.I32(r + 4), file.I32(r + 8), file.I32(r + 12),
                                   CodePosition(file.I32(r + 16)), file.F32(r + 20), file.F32(r + 24),
                                   file.F32(r + 28), file.I32(r + 32), file.U32(r + 36), file.F32(r + 40),
                                   CodePosition(file.I32(r + 44))});
    }
    for (uint32_t r : tileOffsets) {
        // Packed like an instance's colour: 0xFF00FF00 is a blend of 0x00FF00 at alpha 1. The
        // closing 1 of the record makes the tile visible.
        const uint32_t tileColour = file.U32(r + 44);
        tiles.push_back({float(file.I32(r)), float(file.I32(r + 4)), file.I32(r + 8), file.I32(r + 12),
                         file.I32(r + 16), file.I32(r + 20), file.I32(r + 24), float(file.I32(r + 28)),
                         file.I32(r + 32), file.F32(r + 36), file.F32(r + 40), tileColour & 0xffffff,
                         float(tileColour >> 24) / 255.0f, 1});
    }
    // A flags word of 0x00020001 means version 2 with views enabled: the layer list is read, the
    // sequence list is not.
    if ((flags >> kFlagsVersionShift) > 1 && !Layer_BuildRoomFromData(this, file, file.U32(at + kLayers))) {
        g_DebugConsole->Output("Room %s has a damaged layer list\n", name ? name : "");
        return false;
    }
    if ((flags >> kFlagsVersionShift) > 2 && !ReadSequenceList(this, file, file.U32(at + kSequences))) {
        g_DebugConsole->Output("Room %s has a damaged sequence list\n", name ? name : "");
        return false;
    }
    return !file.Failed();
}

// The source must be another room, since clearing or freeing the caption would destroy what is to
// be copied. Without clear, instances already here stay and the copies join them; Room_Duplicate
// and Room_Assign pass false on a fresh room. The name is not copied, so the caller has to give
// one.
void CRoom::CopyFrom(const CRoom& source, bool clear, bool create) {
    if (clear) Clear();
    MemoryManager_Free(caption);
    caption = CopyText(source.caption);
    width = source.width;
    height = source.height;
    speed = source.speed;
    persistent = source.persistent;
    colour = source.colour;
    showColour = source.showColour;
    creationCode = source.creationCode;
    physicsWorld = source.physicsWorld;
    physicsGravityX = source.physicsGravityX;
    physicsGravityY = source.physicsGravityY;
    physicsPixelsToMetres = source.physicsPixelsToMetres;
    delete world;
    world = source.world ? CPhysicsWorld::CopyFrom(*source.world) : nullptr;
    std::copy(std::begin(source.backgrounds), std::end(source.backgrounds), std::begin(backgrounds));
    enableViews = source.enableViews;
    clearBeforeViews = source.clearBeforeViews;
    clearDisplay = source.clearDisplay;
    std::copy(std::begin(source.views), std::end(source.views), std::begin(views));
    // Every room keeps its own copy of the records, so that changing one room's never reaches another.
    instanceRecords = source.instanceRecords;
    tiles = source.tiles;
    Layer_CopyRoom(this, &source);

    if (create) {
        madeInstanceIds.reserve(instanceRecords.size());
        for (const RoomInstanceRecord& record : instanceRecords) {
            // A carried instance with this id comes in from the previous room; making it again
            // would give two instances the same id. Skipped records do not reach madeInstanceIds
            // either.
            if (record.objectIndex < 0 || Run_IsCarriedInstance(record.id)) continue;
            auto* instance = new CInstance(float(record.x), float(record.y), record.id, record.objectIndex, true);
            instance->creationCode = Code_GetByIndex(record.creationCode);
            instance->preCreateCode = Code_GetByIndex(record.preCreateCode);
            instance->imageXScale = record.xscale;
            instance->imageYScale = record.yscale;
            instance->imageSpeed = record.imageSpeed;
            instance->imageIndex = float(record.imageIndex);
            ApplyColour(instance, record.colour);
            instance->imageAngle = record.angle;
            // The scale and angle are set by now and the world was copied further up, so they are
            // in place when the body is made.
            Instance_CreatePhysicsBody(instance, this);
            AddExistingInstance(instance);
            madeInstanceIds.push_back(record.id);
        }
    }

    for (CInstance* original = source.activeList.head; original; original = original->roomLink.next) {
        // The copy keeps the id of its original. This loop and the next run whether or not create
        // is set.
        auto* copy = new CInstance(original->x, original->y, original->id, original->objectIndex, false);
        copy->CopyFrom(original, true);
        activeList.Append(copy);
        Instance_AddToIdMap(copy);
    }
    for (CInstance* original = source.deactivatedList.head; original; original = original->roomLink.next) {
        auto* copy = new CInstance(original->x, original->y, original->id, original->objectIndex, false);
        copy->CopyFrom(original, false);
        // The flag has to agree with the list that the copy is on; UpdateActiveLists clears it
        // when the instance moves back.
        copy->instanceFlags |= INSTANCE_FLAG_IN_DEACTIVATED_LIST;
        deactivatedList.Append(copy);
        Instance_AddToIdMap(copy);
    }
}

// A mask of 0 takes the whole list; otherwise an instance goes if it has at least one of the
// mask's bits.
void CRoom::DeleteInstances(InstanceLinkList& list, uint32_t onlyWithFlags) {
    for (CInstance* instance = list.head; instance;) {
        CInstance* next = instance->roomLink.next;
        if (!onlyWithFlags || (instance->instanceFlags & onlyWithFlags)) {
            if (onlyWithFlags) instance->instanceFlags &= ~INSTANCE_FLAG_PERSISTENT;
            // The instance leaves the id map first, so that a lookup cannot find one that
            // Instance_Release has deleted. The next link is read beforehand for the same reason.
            Instance_RemoveFromIdMap(instance);
            Instance_Release(instance);
        }
        instance = next;
    }
}

void CRoom::DeleteActiveInstances() { DeleteInstances(activeList, 0); }

void CRoom::DeleteDeactivatedInstances() { DeleteInstances(deactivatedList, 0); }

// Only the active list is searched, so a managed instance on the deactivated list stays.
void CRoom::DeleteManagedInstances() { DeleteInstances(activeList, INSTANCE_FLAG_MANAGED); }

void CRoom::CleanUpPersistentInstances() {
    for (CInstance* instance = activeList.head; instance;) {
        CInstance* next = instance->roomLink.next;
        if (instance->instanceFlags & INSTANCE_FLAG_PERSISTENT) Event_Perform(instance, instance, EVENT_CLEANUP, 0);
        instance = next;
    }
}

namespace {

// The object whose lists hold an active instance: while its object change waits, the old one.
CObjectClass* ListedObject(const CInstance* instance) {
    return instance->previousObject ? instance->previousObject : instance->object;
}

}  // namespace

// The deactivated flag says where an instance should be, the in-list flag where it is, and this
// call brings the two into agreement. Returning instances move first; their deactivated flag is
// clear, so the second pass leaves them alone. An object's lists hold its active instances, so
// each move updates them as well.
void CRoom::UpdateActiveLists() {
    for (CInstance* instance = deactivatedList.head; instance;) {
        // Both lists chain through roomLink, so the append changes this link; the next instance
        // has to be read before the move.
        CInstance* next = instance->roomLink.next;
        if (!(instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED)) {
            activeList.Append(instance);
            instance->instanceFlags &= ~INSTANCE_FLAG_IN_DEACTIVATED_LIST;
            if (CObjectClass* object = ListedObject(instance)) object->AddInstance(instance);
        }
        instance = next;
    }
    for (CInstance* instance = activeList.head; instance;) {
        CInstance* next = instance->roomLink.next;
        if (instance->instanceFlags & INSTANCE_FLAG_DEACTIVATED) {
            deactivatedList.Append(instance);
            if (CObjectClass* object = ListedObject(instance)) object->RemoveInstance(instance);
            instance->instanceFlags |= INSTANCE_FLAG_IN_DEACTIVATED_LIST;
        }
        instance = next;
    }
}

// Hidden backgrounds move too, and positions do not wrap: with an hspeed of 2, a background
// starting at 0 is at 120 after 60 calls.
void CRoom::ScrollBackgrounds() {
    for (RoomBackground& background : backgrounds) {
        background.x += background.hspeed;
        background.y += background.vspeed;
    }
}

// This adds a record and no instance; one is made from it when the room is copied with create. The
// record starts with scale and image speed 1 and a white, fully opaque colour.
int32_t CRoom::AddInstanceRecord(double x, double y, int32_t objectIndex) {
    const int32_t id = Instance_TakeNextId();
    // No code runs for a record made at run time.
    instanceRecords.push_back({Double_TruncToInt32(x), Double_TruncToInt32(y), objectIndex, id, -1, 1, 1, 1, 0,
                               0xffffffffu, 0, -1});
    return id;
}

// Instances already made from the records are not touched.
void CRoom::FreeInstanceRecords() { instanceRecords.clear(); }

void CRoom::AddEffectLayer(int32_t layerId) {
    // Ids stay unique in the list, which lets RemoveEffectLayer stop at the first match.
    if (std::find(effectLayers.begin(), effectLayers.end(), layerId) == effectLayers.end())
        effectLayers.push_back(layerId);
}

// The last id fills the gap, so the order is not kept: removing 4 from {4, 7, 9} leaves {9, 7}.
void CRoom::RemoveEffectLayer(int32_t layerId) {
    const auto found = std::find(effectLayers.begin(), effectLayers.end(), layerId);
    if (found == effectLayers.end()) return;
    *found = effectLayers.back();
    effectLayers.pop_back();
}

// AddSequenceElement does not look for duplicates, so an id entered twice takes two calls to
// remove. The order is not kept here either.
void CRoom::RemoveSequenceElement(int32_t elementId) {
    const auto found = std::find(sequenceElements.begin(), sequenceElements.end(), elementId);
    if (found == sequenceElements.end()) return;
    *found = sequenceElements.back();
    sequenceElements.pop_back();
}
