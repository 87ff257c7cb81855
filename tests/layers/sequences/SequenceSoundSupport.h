#pragma once

#include "audio/AudioEngineSupport.h"

namespace sequences {

// The audio engine on SDL's dummy output with one sound of two seconds, started and stopped by a
// fixture of the running room beside it.
struct DummyAudioEngine : AudioEngineTest {
    void TestBody() override {}
    void Start() {
        SetUp();
        StartWithSounds(1);
    }
    void Stop() { TearDown(); }
    using AudioEngineTest::PlayPlain;
};

}  // namespace sequences
