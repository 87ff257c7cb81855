/*
 * Takes a small started room through the rollback serializer and back: a save writes the instances
 * into a byte buffer, a test may change the room or the bytes, and a load reads them in again. The
 * helpers that walk instances go through Run_Room, so they work only once SetUp has started the
 * room. Save replaces the buffer and the id list together, and Bytes and the loads draw on that
 * pair, so a test calls Save before them.
 */
#pragma once

#include "core/GameWorld.h"
#include "core/rooms/Room.h"
#include "core/rooms/RoomTransitions.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "network/rollback/RollbackDeserializer.h"
#include "network/rollback/RollbackSerializer.h"
#include "runtime/ReportCapture.h"
#include "runtime/instances/Instance.h"
#include "runtime/instances/InstanceIdMap.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Value.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rollback_test {

// A room of managed instances of two objects, saved to and loaded from a state buffer.
class StateWorld : public world::GameWorld {
protected:
    void SetUp() override {
        GameWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("obj_player"), world::ObjectOf("obj_crate")},
                         {world::RoomAt({{0, 10, 20}, {1, 30, 40}, {1, 50, 60}})}));
        Start(0);
        ASSERT_NE(Run_Room, nullptr);
        // Set after Start, when the instances exist, and before a test body runs. Instances that a
        // test adds later do not get the flag here.
        for (CInstance* instance : Instances()) instance->instanceFlags |= INSTANCE_FLAG_MANAGED;
    }
    void TearDown() override {
        // The fixture owns the array that a save leaves in ids. It is still null if no test saved,
        // and deleting null does nothing.
        delete[] ids;
        GameWorld::TearDown();
    }

    // The room's active instances in order.
    static std::vector<CInstance*> Instances() {
        std::vector<CInstance*> instances;
        Run_Room->ForEachActive<1>([&](CInstance* instance) {
            if (!(instance->instanceFlags & INSTANCE_FLAG_DESTROYED)) instances.push_back(instance);
        });
        return instances;
    }
    // The ids and positions of the room's live instances, to tell whether a load changed the room.
    static std::vector<std::string> RoomPicture() {
        std::vector<std::string> picture;
        for (CInstance* instance : Instances()) {
            // Only the number of members goes into the text, so a load that changes nothing but a
            // member's value gives an equal picture.
            picture.push_back(std::to_string(instance->id) + "@" + std::to_string(instance->x) + "," +
                              std::to_string(instance->y) + " o" + std::to_string(instance->objectIndex) + " m" +
                              std::to_string(instance->members ? instance->members->count : 0));
        }
        return picture;
    }

    void Save() {
        delete[] ids;
        // Cleared before the call, so that a save which fails without setting it leaves no freed
        // pointer for TearDown to delete again.
        ids = nullptr;
        state = std::make_unique<IBuffer>(64, buffer_grow, 1);
        ASSERT_TRUE(Rollback_SaveInstances(state.get(), ids, idsLength));
    }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(state->data, state->data + state->usedSize); }
    bool LoadBytes(const std::vector<uint8_t>& bytes, bool withIds = true) {
        IBuffer buffer(int(bytes.size()), buffer_grow, 1);
        if (!bytes.empty()) buffer.WriteBytes(bytes.data(), 1, int(bytes.size()));
        buffer.position = 0;
        // The size is cut to the input's length, so shortened input ends where its bytes end and
        // not at the buffer's capacity.
        buffer.size = int(bytes.size());
        return Rollback_LoadInstances(&buffer, withIds ? ids : nullptr, withIds ? idsLength : 0);
    }
    // Declaring Load here hides the base class's overloads. The using-declaration below brings
    // back the one that SetUp calls with objects and rooms.
    bool Load(bool withIds = true) { return LoadBytes(Bytes(), withIds); }
    using GameWorld::Load;

    static RValue* Member(TVObjectBase* object, const char* name) { return object->FindMemberByName(name); }
    static void SetReal(TVObjectBase* object, const char* name, double value) { object->AddReal(name, value, 0); }
    static TVObjectBase* NewStruct() {
        RValue value;
        Value_InitUnset(&value);
        Struct_Create(&value);
        return value.object;
    }

    std::unique_ptr<IBuffer> state;
    int32_t* ids = nullptr;
    int32_t idsLength = 0;
};

}  // namespace rollback_test
