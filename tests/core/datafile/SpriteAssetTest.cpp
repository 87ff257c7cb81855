/*
 * Checks the asset lookup builtins when objects and sprites share a name. The fixture loads one
 * object and two sprites into a world, and the test calls the builtins by name as a game would.
 */
#include "core/BuiltinWorld.h"

#include "core/builtins/ResourceBuiltins.h"
#include "runtime/ValueBuilders.h"
#include "sprites/SpriteWorld.h"

#include <gtest/gtest.h>

namespace {

// Sprites are found by name after objects: a name that both have is the object's.
class SpriteAssetTest : public world::BuiltinWorld {
protected:
    void SetUp() override {
        BuiltinWorld::SetUp();
        ASSERT_TRUE(Load({world::ObjectOf("shared")}));
        ASSERT_TRUE(Sprites_LoadInto(spriteBytes_, {BoxSprite("spr_player", 16), BoxSprite("shared", 8)}));
    }
    void TearDown() override {
        // Sprites are freed before the base class takes down the world they were loaded into.
        Sprite_Free();
        BuiltinWorld::TearDown();
    }

    std::vector<uint8_t> spriteBytes_;
};

TEST_F(SpriteAssetTest, AssetsAreFoundByName) {
    // The sprite "shared" is second in its list, at index 1, so an index of 0 with the object kind
    // proves that the object won. A missing name gives -1 for the index.
    const struct {
        const char* name;
        double index;
        double kind;
    } cases[] = {
        {"spr_player", 0, ASSET_SPRITE},
        {"shared", 0, ASSET_OBJECT},
        {"spr_missing", -1, ASSET_NONE},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Call("asset_get_index", nullptr, {StringValue(c.name)}).real, c.index) << c.name;
        EXPECT_EQ(Call("asset_get_type", nullptr, {StringValue(c.name)}).real, c.kind) << c.name;
    }
}

}  // namespace
