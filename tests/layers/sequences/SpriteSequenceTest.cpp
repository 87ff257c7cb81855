// Instances and sprite elements whose sprite takes its frames from a sequence animate through the
// sequence's sprite-frames track.
#include "SequencePlaybackSupport.h"

#include "core/builtins/ResourceBuiltins.h"
#include "core/instances/InstanceCommands.h"
#include "core/instances/InstanceSprite.h"
#include "layers/sequences/SpriteSequence.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/interpreter/StackItems.h"
#include "sprites/Sprite.h"
#include "sprites/SpriteTable.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

// A sprite of four frames taken from a looping sequence of four one-frame keyframes, one frame
// per game frame.
class SpriteSequence : public sequences::PlaybackWorld {
protected:
    // Sprite and sequence both get speed 1, so one step moves the head by one keyframe. The
    // sequence goes into the global container, which keeps it alive whatever the sprite's own
    // pointer does for the collector.
    void SetUp() override {
        PlaybackWorld::SetUp();
        sprite_ = Sprite_AddEmpty();
        CSprite* sprite = Sprite_Get(sprite_);
        sprite->frameCount = 4;
        sprite->playbackSpeed = 1;
        sprite->playbackSpeedType = SPRITE_SPEED_FRAMES_PER_GAME_FRAME;
        auto* sequence = new CSequence();
        GC_AddToGlobalContainer(sequence);
        sequence->length = 4;
        sequence->loopmode = SEQUENCE_LOOP;
        sequence->playbackSpeed = 1;
        sequence->playbackSpeedType = 1;
        auto* frames = KeysTrack<CSequenceSpriteFramesTrack>({0, 1, 2, 3}, &CSpriteFramesTrackKey::imageIndex);
        AddTrack(sequence, frames);
        sprite->sequence = sequence;
    }

    int32_t sprite_ = -1;
};

// The list begins with the image before any step; four steps then give 1, 2, 3 and, as the head
// wraps at length 4, 0 again.
TEST_F(SpriteSequence, AnInstanceShowsTheFramesOfTheTrack) {
    CInstance* instance = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr, nullptr);
    ASSERT_NE(instance, nullptr);
    instance->SetSpriteIndex(sprite_);
    std::vector<float> shown{instance->imageIndex};
    for (int frame = 0; frame < 4; ++frame) {
        instance->AdvanceImage();
        shown.push_back(instance->imageIndex);
    }
    EXPECT_EQ(shown, (std::vector<float>{0, 1, 2, 3, 0}));

    // With speed 0 the step itself moves nothing, so any change of the head comes from the written
    // image index: image 2 is shown by the keyframe at frame 2.
    instance->imageSpeed = 0;
    instance->imageIndex = 2;  // as a script writes it
    instance->AdvanceImage();
    EXPECT_EQ(instance->sequencePosition, 2.0f) << "the head moves to the third keyframe";
    EXPECT_EQ(instance->imageIndex, 2.0f);
}

// The speed builtins read and write the speed of the sequence that drives the sprite.
TEST_F(SpriteSequence, TheSpeedBuiltinsReachTheDrivingSequence) {
    // Runs a builtin by its name in the table and returns its result as a real. A name not in the
    // table fails the test and gives 0; the result of the setter is ignored.
    const auto call = [](const char* name, std::vector<double> reals) {
        for (const BuiltinFunctionRecord& record : Resource_SpriteSpeedBuiltins) {
            if (std::string_view(record.name) != name) continue;
            std::vector<RValue> args(reals.size());
            for (size_t i = 0; i < reals.size(); ++i) Value_InitReal(&args[i], reals[i]);
            RValue result = VM_Undefined();
            record.function(result, nullptr, nullptr, int(args.size()), args.data());
            return result.real;
        }
        ADD_FAILURE() << name;
        return 0.0;
    };
    auto* sequence = static_cast<CSequence*>(Sprite_Get(sprite_)->sequence);
    // 24 differs from the sprite's own speed of 1, so the result shows which of the two was read.
    sequence->playbackSpeed = 24;
    EXPECT_EQ(call("sprite_get_speed", {double(sprite_)}), 24) << "the sequence's, not the sprite's 1";
    EXPECT_EQ(call("sprite_get_speed_type", {double(sprite_)}), 1);
    call("sprite_set_speed", {double(sprite_), 12, 0});
    EXPECT_EQ(sequence->playbackSpeed, 12);
    EXPECT_EQ(sequence->playbackSpeedType, 0);
    // Setting the speed writes the sprite's own field as well as the sequence's.
    EXPECT_EQ(Sprite_Get(sprite_)->playbackSpeed, 12);
}

// The wide sprite has eight frames and no sequence, so image 6 fits it but not the four-frame
// sprite that follows. Head position 3.5 is a leftover too; the change of sprite must reset both
// to 0.
TEST_F(SpriteSequence, ChangingTheSpriteStartsAtTheFirstKeyframe) {
    CInstance* instance = Command_InstanceCreateDepth(0, 0, 0, 0, nullptr, nullptr);
    const int32_t wide = Sprite_AddEmpty();
    Sprite_Get(wide)->frameCount = 8;
    instance->SetSpriteIndex(wide);
    instance->imageIndex = 6;
    instance->sequencePosition = 3.5f;
    instance->SetSpriteIndex(sprite_);
    EXPECT_EQ(instance->imageIndex, 0.0f);
    EXPECT_EQ(instance->sequencePosition, 0.0f);
}

// The room update moves the position before the image is read, so the list starts at 1 and not at
// 0. Five steps on a length of 4 end at 5 - 4 = 1, which is also the final position.
TEST_F(SpriteSequence, ASpriteElementMovesItsFrameTrackPosition) {
    auto* element = static_cast<CLayerSpriteElement*>(LayerElementPool_Alloc(LAYER_ELEMENT_SPRITE));
    element->sprite = sprite_;
    Layer_AddElement(Run_Room, Layer_CreateNamed(Run_Room, 0, "sprites"), element, false);
    std::vector<float> shown;
    for (int frame = 0; frame < 5; ++frame) {
        Room_UpdateLayers(Run_Room);
        shown.push_back(element->imageIndex);
    }
    EXPECT_EQ(shown, (std::vector<float>{1, 2, 3, 0, 1}));
    EXPECT_EQ(element->frameTrackPosition, 1.0f);
}

}  // namespace
