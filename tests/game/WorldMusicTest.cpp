// The music a player hears in a world: the loop its levels start, from the real data file.
#include "game/NewSlotLevel.h"

#include <gtest/gtest.h>

namespace {

// A level starts its world's loop (stored as Ogg Vorbis, half a minute or more) and keeps it
// playing; the volcano's levels play its ambient bed beside it.
TEST(WorldMusic, AWorldsLevelPlaysItsLoopAndTheVolcanoItsAmbientBed) {
    const struct {
        int room;
        double music, ambient;  // sound indices, -1 for none
    } kLevels[] = {{18, 13, -1}, {72, 27, 9}};
    for (const auto& level : kLevels) {
        SCOPED_TRACE(level.room);
        NewSlotLevel room(level.room);
        ASSERT_TRUE(room.entered);
        const struct {
            const char* voice;
            double sound;
        } kLoops[] = {{"music_index", level.music}, {"ambient_index", level.ambient}};
        room.game.run(120);
        for (const auto& loop : kLoops) {
            SCOPED_TRACE(loop.voice);
            const harness::Value voice = room.game.global(loop.voice);
            if (loop.sound < 0) {
                EXPECT_EQ(voice.Number(), -1);
                continue;
            }
            EXPECT_EQ(room.Call("audio_get_name", {voice}).Text(), room.Call("audio_get_name", {PlayerRoom::Num(loop.sound)}).Text());
            EXPECT_EQ(room.Call("audio_is_playing", {voice}).Number(), 1);
            EXPECT_GE(room.Call("audio_sound_length", {PlayerRoom::Num(loop.sound)}).Number(), 30);
        }
    }
}

}  // namespace
