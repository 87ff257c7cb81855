#pragma once

#include "core/GameWorld.h"
#include "core/datafile/GameData.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "layers/LayerPools.h"
#include "layers/Layers.h"
#include "runtime/instances/Instance.h"

#include <string>
#include <vector>

// A room layer record of that name, id, type and depth.
inline datafile::RoomLayerDef LayerDef(const char* name, int32_t id, int32_t type, int32_t depth) {
    datafile::RoomLayerDef layer;
    layer.name = name;
    layer.id = id;
    layer.type = type;
    layer.depth = depth;
    return layer;
}

// A loaded game of version-2 data, whose rooms have layers: the layer tests enter its room and
// work on the running copy, or read the templates.
class LayerWorld : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        g_GameData.version2 = true;
        Layer_InitPools();
        // The id counters only grow for the whole run: each test starts from a run's first ids.
        Layer_LastLayerID = Layer_HighestDataLayerID = Layer_NextElementID = 0;
    }
    void TearDown() override {
        GameWorld::TearDown();
        g_GameData.version2 = false;
        Layer_TargetRoom = -1;
    }

    // One object ("obj", index 0) with the given handlers and one room with the given layers.
    void Enter(std::vector<datafile::RoomLayerDef> layers = {}, std::vector<datafile::EventDef> events = {},
               std::vector<datafile::RoomInstanceDef> instances = {}) {
        datafile::RoomDef room = world::RoomOf({});
        room.layers = std::move(layers);
        room.instances = std::move(instances);
        ASSERT_TRUE(Load({world::ObjectOf("obj", std::move(events))}, {room}));
        Start(0);
        ASSERT_NE(Run_Room, nullptr);
    }

    static CInstance* MakeInstance(float depth) { return Run_Room->AddInstanceAtDepth(0, 0, depth, 0); }

    // The kinds and instance ids of a layer's elements from the head, as text: "i7 s t".
    static std::string Elements(const CLayer* layer) {
        std::string text;
        for (const CLayerElement* e = layer->elements.head; e; e = e->next) {
            if (!text.empty()) text += ' ';
            if (e->kind == LAYER_ELEMENT_INSTANCE) {
                text += "i" + std::to_string(static_cast<const CLayerInstanceElement*>(e)->instanceId);
            } else {
                text += "?bi?stpTq"[e->kind];
            }
        }
        return text;
    }

    // The depths of the room's layers from the head.
    static std::vector<int32_t> Depths(const CRoom* room) {
        std::vector<int32_t> depths;
        for (const CLayer* layer = room->layers.head; layer; layer = layer->next) depths.push_back(layer->depth);
        return depths;
    }
};
