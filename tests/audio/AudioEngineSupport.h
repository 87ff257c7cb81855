#pragma once

#include "runtime/ReportCapture.h"

#include "audio/AudioEngine.h"
#include "audio/mixer/AudioClock.h"
#include "audio/mixer/Mixer.h"
#include "audio/mixer/MixerContext.h"
#include "audio/PlaySoundParams.h"
#include "audio/Sound.h"
#include "audio/Voice.h"
#include "datafile/DataFileWriter.h"
#include "datafile/GameChunks.h"
#include "datafile/WaveFile.h"
#include "runtime/containers/GameDataView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// The audio engine started on SDL's dummy output, with the audio option set. Sounds come from
// SOND and AUDO chunks the test writes; the engine is shut down after each test.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        noAudio_ = false;
        enabled_ = true;
        Audio_BindSwitches(&noAudio_, &enabled_);
    }

    void TearDown() override {
        Audio_Quit();
        Audio_BindSwitches(nullptr, nullptr);
    }

    // A mono 16-bit 48 kHz sound of that many seconds of a quiet tone.
    static std::vector<uint8_t> Wave(double seconds) {
        return datafile::WaveFile16(datafile::SineTone(int32_t(seconds * 48000), 440.0, 0.25, 48000), 1, 48000);
    }

    // Writes the chunks, keeps the file, and reads them as the data-file walk does.
    bool Load(const std::vector<datafile::SoundDef>& sounds, const std::vector<std::vector<uint8_t>>& entries) {
        datafile::DataFileWriter writer;
        datafile::WriteSounds(writer, sounds);
        datafile::WriteAudioEntries(writer, entries);
        image_ = writer.Build();
        return ReadChunks();
    }

    // Reads the SOND and AUDO chunks of image_ (which a test may have damaged).
    bool ReadChunks() {
        GameDataView file(image_.data(), uint32_t(image_.size()));
        uint64_t at = 8;
        bool result = true;
        for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
            if (chunk.tag == ChunkTag("SOND")) result = Audio_Load(file, chunk.offset, chunk.length) && result;
            if (chunk.tag == ChunkTag("AUDO")) result = Audio_WAVs(file, chunk.offset, chunk.length, 0) && result;
        }
        return result && !file.Failed();
    }

    // Starts the engine with n sounds of two seconds each and prepares them.
    void StartWithSounds(int32_t n = 2, double seconds = 2.0) {
        std::vector<datafile::SoundDef> sounds;
        std::vector<std::vector<uint8_t>> entries;
        for (int32_t i = 0; i < n; ++i) {
            sounds.push_back({"snd" + std::to_string(i), false, 0, "snd.wav", 1.0f, 0, i});
            entries.push_back(Wave(seconds));
        }
        ASSERT_TRUE(Load(sounds, entries));
        Audio_Init();
        Audio_PrepareSounds();
    }

    static int32_t PlayPlain(int32_t sound, float priority = 1.0f, bool loop = false) {
        SPlaySoundParams params;
        params.InitPlain(sound, priority, loop);
        return SPlaySoundParams::Play(params);
    }

    static MixerSource* SourceOf(int32_t id) {
        ALCcontext* context = alcGetCurrentContext();
        for (MixerSource* s = context ? context->sourceHead : nullptr; s; s = s->next) {
            if (s->id == id) return s;
        }
        return nullptr;
    }

    static int32_t LiveSourceCount() {
        int32_t count = 0;
        ALCcontext* context = alcGetCurrentContext();
        for (MixerSource* s = context ? context->sourceHead : nullptr; s; s = s->next) ++count;
        return count;
    }

    static bool Logged(const ReportCapture& capture, const std::string& text) {
        const auto& lines = capture.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    bool noAudio_ = false;
    bool enabled_ = true;
    std::vector<uint8_t> image_;
};
