#pragma once

#include "layers/LayerTypes.h"
#include "runtime/containers/HashMap.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceList.h"
#include "runtime/instances/InstanceOrder.h"

#include <cstdint>
#include <vector>

class CPhysicsWorld;
class CCode;
class IBuffer;
class SaveReader;
class GameDataView;

inline constexpr int32_t ROOM_BACKGROUND_COUNT = 8;
inline constexpr int32_t ROOM_VIEW_COUNT = 8;

struct RoomBackground {
    bool visible = false;
    bool foreground = false;
    int32_t index = -1;
    float x = 0, y = 0;
    bool htiled = true, vtiled = true;
    float hspeed = 0, vspeed = 0;
    float xscale = 1, yscale = 1;
    uint32_t blend = 0xffffff;
    float alpha = 1;
};

struct RoomView {
    bool visible = false;
    float viewX = 0, viewY = 0, viewW = 640, viewH = 480;
    int32_t portX = 0, portY = 0, portW = 640, portH = 480;
    float angle = 0;
    int32_t borderH = 32, borderV = 32;
    int32_t speedH = -1, speedV = -1;
    int32_t followObject = -1;
    int32_t surfaceId = -1;
    int32_t camera = -1;
};

struct RoomTile {
    float x, y;
    int32_t background;
    int32_t sourceLeft, sourceTop, width, height;
    float depth;
    int32_t id;
    float xscale, yscale;
    uint32_t blend;
    float alpha;
    uint8_t visible;
};

// An instance placed in the room editor. The two code fields hold code-table positions, -1 for
// no code.
struct RoomInstanceRecord {
    int32_t x, y;
    int32_t objectIndex;
    int32_t id;
    int32_t creationCode;
    float xscale, yscale;
    float imageSpeed;
    int32_t imageIndex;
    uint32_t colour;  // blend in the low 24 bits, alpha in the top byte
    float angle;
    int32_t preCreateCode;
};

// A room: a definition read from the data file (or made at run time), or the running copy of one.
// Its instances sit in two intrusive lists: the active one and the deactivated one.
class CRoom {
public:
    CRoom() = default;
    // Deletes the room's instances; a persistent instance on its way to the next room only leaves.
    ~CRoom();
    CRoom(const CRoom&) = delete;
    CRoom& operator=(const CRoom&) = delete;

    // Reads the room record at the offset. False, with the reason on the debug console, for a
    // record outside the file, more than 8 backgrounds or views, or code the game does not have.
    bool LoadFromChunk(GameDataView& file, uint32_t recordOffset);
    // A room of the defaults with nothing placed in it.
    void InitBlank();
    // Takes the source's settings, records and tiles; with create, makes the placed instances
    // (except those carried in from the previous room). Copies the source's own instances.
    void CopyFrom(const CRoom& source, bool clear, bool create);
    // Back to the defaults, deleting every instance.
    void Clear();

    void UpdateActiveLists();
    void ScrollBackgrounds();
    // CleanUp for every persistent instance (the game is ending).
    void CleanUpPersistentInstances();
    void DeleteActiveInstances();
    void DeleteDeactivatedInstances();
    void DeleteManagedInstances();
    // A new placed-instance record at whole-number coordinates; returns its new id.
    int32_t AddInstanceRecord(double x, double y, int32_t objectIndex);
    void FreeInstanceRecords();
    void AddEffectLayer(int32_t layerId);
    void RemoveEffectLayer(int32_t layerId);
    void ClearEffectLayers() { effectLayers.clear(); }
    void AddSequenceElement(int32_t elementId) { sequenceElements.push_back(elementId); }
    void RemoveSequenceElement(int32_t elementId);

    // Instances of the room (defined with the instance commands).
    CInstance* AddInstance(float x, float y, int32_t objectIndex);
    CInstance* AddInstanceAtDepth(float x, float y, float depth, int32_t objectIndex);
    // On that layer, at its depth.
    CInstance* AddInstanceOnLayer(float x, float y, CLayer* layer, int32_t objectIndex);
    // Links an instance made elsewhere (a copy) into the active list.
    void AddExistingInstance(CInstance* instance);
    // Visits the active list in its order as following its links does, a visit free to change it;
    // Lines of the instances' step fields are fetched ahead.
    template <int Lines, typename Visit>
    void ForEachActive(Visit&& visit) {
        InstanceOrder_Walk<Lines>(activeList, activeOrder, visit);
    }
    // Unlinks every destroyed instance.
    void RemoveDestroyedInstances(bool includeCurrentFrame);
    // Unlinks the instance; drop also lets the collector have it.
    void RemoveInstance(CInstance* instance, bool drop);
    // Out of both lists, not deleted.
    void UnlinkInstance(CInstance* instance);
    // Out of the room, its id and its object's lists, keeping its object: a persistent instance on
    // its way to the next room.
    void DetachInstance(CInstance* instance);

    // The room's record in a saved game. A room with a physics world is reported (the report
    // raises a script error once scripts run) and written all the same.
    void WriteState(IBuffer* buffer);
    // Reads a record into a fresh room, off to the side: its instances are in the room's lists but
    // in none of the runner's tables. False for a record cut short or naming an unknown object.
    bool ReadState(SaveReader& in);
    // Lets every instance of the room go, without events: a room read by ReadState, or one that a
    // loaded game replaces.
    void DeleteAllInstances();
    // The rate a physics world steps at: the game-speed clock's in the game-speed timing mode, else
    // the room's speed.
    int32_t GameSpeed() const;

    char* name = nullptr;     // memory-manager block
    char* caption = nullptr;  // memory-manager block
    int32_t lastTileIndex = -1;
    int32_t speed = 30;
    int32_t width = 640, height = 480;
    bool persistent = false;
    uint32_t colour = 0xC0C0C0;  // BGR
    bool showColour = true;
    RoomBackground backgrounds[ROOM_BACKGROUND_COUNT];
    bool enableViews = false, clearBeforeViews = false, clearDisplay = false;
    RoomView views[ROOM_VIEW_COUNT];
    CCode* creationCode = nullptr;  // in the code table; shared by copies
    bool physicsWorld = false;
    int32_t physicsGravityX = 0, physicsGravityY = 0;
    float physicsPixelsToMetres = 0;
    CPhysicsWorld* world = nullptr;  // the running room's physics world; null while it has none
    InstanceLinkList activeList{&CInstance::roomLink};
    InstanceLinkList deactivatedList{&CInstance::roomLink};
    // The active list's order as an array, for the walks of the step.
    InstanceOrder<CInstance*> activeOrder;
    // Ids of the instances that CopyFrom made from the records, for room start to create.
    std::vector<int32_t> madeInstanceIds;
    std::vector<RoomInstanceRecord> instanceRecords;
    std::vector<RoomTile> tiles;
    // The room's layers from the smallest depth to the largest, and the maps that find layers,
    // elements and instance elements by id. The maps have no entries after Layer_ClearRoom until
    // something is entered again.
    LayerList layers;
    HashMap<int32_t, CLayer*> layerIdMap{kLayerMapCapacity};
    HashMap<int32_t, CLayerElement*> elementIdMap{kLayerMapCapacity};
    CLayerElement* elementCache = nullptr;  // the element last found by id
    HashMap<int32_t, CLayerInstanceElement*> instanceIdMap{kLayerMapCapacity};
    // Ids of the sequence elements whose sequence instance exists.
    std::vector<int32_t> sequenceElements;
    std::vector<int32_t> effectLayers;
    static constexpr int32_t kLayerMapCapacity = 128;

private:
    void DeleteInstances(InstanceLinkList& list, uint32_t onlyWithFlags);
    CInstance* CreateInstance(float x, float y, int32_t objectIndex);
};

// Lets an instance go that no room holds any more: with the collector on it leaves the global
// container for the collector to free, otherwise it is deleted now.
void Instance_Release(CInstance* instance);
