#pragma once

#include "functions/Random.h"
#include "layers/LayerWorld.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleType.h"

// Rooms with layers for particle systems to sit on, the particle tables emptied around each test.
class ParticleRoomWorld : public LayerWorld {
protected:
    void SetUp() override {
        LayerWorld::SetUp();
        ParticleSystem_Init();
        Random_SetSeed(1234);
    }
    void TearDown() override {
        ParticleSystem_Init();
        LayerWorld::TearDown();
    }

    // Rooms "rm0", "rm1", ... each with the layers given, entering the first.
    void EnterRooms(const std::vector<std::vector<datafile::RoomLayerDef>>& layers) {
        std::vector<datafile::RoomDef> rooms;
        for (size_t i = 0; i < layers.size(); ++i) {
            datafile::RoomDef room = world::RoomOf({});
            room.name = "rm" + std::to_string(i);
            room.layers = layers[i];
            rooms.push_back(room);
        }
        ASSERT_TRUE(Load({world::ObjectOf("obj")}, rooms));
        Start(0);
        ASSERT_NE(Run_Room, nullptr);
    }

    // The layer holding the system's element in the running room, null when none.
    static const CLayer* LayerOf(int32_t system) {
        CLayer* layer = nullptr;
        return Layer_GetElement(Run_Room, ParticleSystem_GetElement(system), &layer) ? layer : nullptr;
    }
    static CLayerParticleElement* ElementOf(int32_t system) {
        return static_cast<CLayerParticleElement*>(Layer_GetElement(Run_Room, ParticleSystem_GetElement(system)));
    }
};
