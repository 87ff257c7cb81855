/*
 * Serves a generated PNG over HTTP, passes its address to sprite_add, and checks both the event
 * that reports the load and the size of the filled sprite. SetUp loads a world with one listener
 * object whose event runs actions[0], which copies values of the current async map into loaded.
 * The test then pumps Async_ProcessRequests until loaded has an entry.
 */
#include "core/BuiltinWorld.h"
#include "core/objects/AsyncEvents.h"
#include "data/structures/CDSMap.h"
#include "data/structures/DSHandleTables.h"
#include "network/AsyncRequest.h"
#include "platform/images/PngEncoder.h"
#include "runtime/ValueBuilders.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using world::BuiltinWorld;
using world::ObjectOf;

// sprite_add of a URL: the image arrives over HTTP and fills the sprite, and the image-loaded event
// tells its status.
class HttpSpriteTest : public BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        TestHttpServer::BypassProxies();
        ASSERT_TRUE(Load({ObjectOf("listener", {{7, 60, 0}})}, {world::RoomOf({0})}));
        Start();
        actions[0] = [this](TVObjectBase*) {
            loaded.push_back({Number("status"), Number("http_status"), Number("id")});
        };
    }
    void TearDown() override {
        Async_DiscardRequests();
        BuiltinWorld::TearDown();
    }
    // Returns -999 when there is no async map or it lacks the key, so an absent status cannot pass
    // for the expected 0. The key is a string value of its own and is freed once the lookup is
    // done.
    static double Number(const char* key) {
        RValue name = StringValue(key);
        const DS_MapEntry* entry = DS_MapTable.Get(Async_LoadMap) ? DS_MapTable.Get(Async_LoadMap)->Find(&name) : nullptr;
        Value_Free(&name);
        return entry ? entry->value.real : -999;
    }
    struct Loaded {
        double status, httpStatus, id;
    };
    std::vector<Loaded> loaded;
};

TEST_F(HttpSpriteTest, ASpriteAddedFromAUrlIsFilledFromTheServedImage) {
    // Opaque white, 12 x 6 pixels of 4 bytes, 288 in all. The unequal sides would show up a
    // swapped width and height.
    std::vector<uint8_t> rgba(size_t(12) * 6 * 4, 255);
    const std::vector<uint8_t> png = platform::Png_EncodeRgbaToMemory(rgba, 12, 6, platform::PngSettings::Default);
    TestHttpServer server;
    server.Answer("/image.png", TestHttpServer::Response(200, std::string(png.begin(), png.end())));
    const auto index = int32_t(Call("sprite_add", nullptr, {StringValue(server.Url("/image.png").c_str()), RealValue(1),
                                                            RealValue(0), RealValue(0), RealValue(0), RealValue(0)})
                                   .real);
    ASSERT_GE(index, 0);
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The reply takes real time, so each turn runs a pass and sleeps a millisecond; the 60 second
    // bound turns a lost event into a failure instead of a hang.
    while (loaded.empty()) {
        ASSERT_LT(std::chrono::steady_clock::now(), bound) << "no image-loaded event";
        Async_ProcessRequests();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(loaded[0].status, 0);
    EXPECT_EQ(loaded[0].httpStatus, 200);
    EXPECT_EQ(loaded[0].id, index);
    EXPECT_EQ(Sprite_Get(index)->width, 12);
    EXPECT_EQ(Sprite_Get(index)->height, 6);
}

}  // namespace
