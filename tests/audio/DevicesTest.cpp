/*
 * Tests how audio devices are opened, mixed, queried and captured from, including the null device
 * that stands in when no driver starts. Two tests run real sound through SDL's disk driver, chosen
 * by environment variables that must be set before a device is opened: one feeds a raw file into
 * capture, the other plays a sine and measures the file it leaves. Tests that make a context of
 * their own put the fixture's context back as the current one before destroying theirs.
 */
#include "AudioEventsSupport.h"
#include "AudioTestSupport.h"
#include "runtime/ReportCapture.h"

#include "audio/mixer/CaptureDevice.h"
#include "audio/mixer/OutputDevices.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

using Devices = AudioTest;

// Compared with whole captured lines, so the two spaces and the closing newline count.
constexpr const char* kFallbackLine = "Could not initialize audio output device.  Falling back to use dummy output.\n";

// A file of this process in the system's temporary folder, removed at the end.
class TempFile {
public:
    // The process id keeps test processes that run at the same time from sharing a file. Only the
    // path is built here; no file is created.
    explicit TempFile(const char* name)
        : path_(std::string(::testing::TempDir()) + std::to_string(getpid()) + "_" + name) {}
    ~TempFile() { std::remove(path_.c_str()); }
    // The pointer belongs to path_ and is valid only while this object lives.
    const char* Path() const { return path_.c_str(); }

private:
    std::string path_;
};

// Reads a whole file as an array of T. A file that can't be opened gives an empty vector, and a
// tail shorter than one T is dropped: 10 bytes read as float give 2 values.
template <typename T>
std::vector<T> ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<T> values(bytes.size() / sizeof(T));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(T));
    return values;
}

TEST_F(Devices, AMissingDriverFallsBackToTheNullDeviceOnce) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    // Must exist before the open call, or the fallback line would be written with nobody recording
    // it.
    ReportCapture capture;
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    EXPECT_NE(dynamic_cast<ALCdevice_null*>(device), nullptr);
    EXPECT_EQ(device->updateSize, 1600);
    EXPECT_TRUE(alcCloseDevice(device));
    int32_t lines = 0;
    // Each comparison adds 0 or 1, so lines counts exact matches and other reports don't disturb
    // it.
    for (const std::string& line : capture.Lines()) lines += line == kFallbackLine;
    EXPECT_EQ(lines, 1);
}

TEST_F(Devices, TheNullDeviceMixes1600FramesPerBlockTimeSoSoundsStillEnd) {
    ALCdevice_null device;
    // This device is a local object that never went through alcOpenDevice, so the test builds its
    // panning table itself.
    Mixer_BuildPanningTable(&device);
    ALCcontext* context = alcCreateContext(&device);
    alcMakeContextCurrent(context);
    const std::vector<int16_t> second(48000, 100);
    // The size is in bytes: 48000 samples of two bytes, one second at 48 kHz.
    int32_t source = PlaySource(second.data(), 96000, AL_FORMAT_MONO16, 48000);
    int32_t state = 0;

    const int64_t start = g_TestClock;
    // Sets the time from which due blocks are counted, so the offsets below are exact elapsed
    // microseconds.
    device.start = start;
    int32_t blocks = device.MixDueBlocks(start + 33333);
    EXPECT_EQ(blocks, 0) << "1599.98 frames are not yet a block";
    // 966686 microseconds hold 46400.9 frames, just over 29 blocks of 1600. The sound has 48000
    // frames, so 1600 are left and it still plays.
    blocks += device.MixDueBlocks(start + 29 * 33334);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(blocks, 29);
    EXPECT_EQ(state, AL_PLAYING);
    blocks += device.MixDueBlocks(start + 1000010);
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    EXPECT_EQ(blocks, 30);
    // The start moves by 33333 whole microseconds per block, although 1600 frames last 33333.33.
    EXPECT_EQ(device.start, start + 30 * 33333);
    EXPECT_EQ(state, AL_STOPPED) << "a second of sound ends after a second of blocks";

    alcMakeContextCurrent(context_);
    alcDestroyContext(context);
}

TEST_F(Devices, MixFormatsFollowTheSampleTypeAndChannelCount) {
    struct Case {
        bool isFloat;
        int32_t bits;
        int32_t channels;
        int32_t format;
    };
    // Includes combinations with no format of their own: 24-bit integers on six channels answer
    // stereo float, and three float channels answer mono float.
    const Case cases[] = {
        {true, 32, 6, AL_FORMAT_51CHN32},  {false, 24, 6, AL_FORMAT_STEREO_FLOAT32}, {true, 32, 2, AL_FORMAT_STEREO_FLOAT32},
        {true, 32, 1, AL_FORMAT_MONO_FLOAT32}, {true, 32, 3, AL_FORMAT_MONO_FLOAT32}, {false, 16, 8, AL_FORMAT_71CHN16},
        {false, 8, 4, AL_FORMAT_QUAD8},     {false, 16, 7, AL_FORMAT_61CHN16},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Audio_MixFormatFor(c.isFloat, c.bits, c.channels), c.format) << c.bits << " bits, " << c.channels;
    UseDevice(AL_FORMAT_61CHN32);
    EXPECT_EQ(device_->channelCount, 6) << "6.1 pans over seven speakers but counts six channels";
}

TEST_F(Devices, StringAndIntegerQueriesAnswerOnlyWhatTheyKnow) {
    EXPECT_EQ(alcGetString(nullptr, ALC_DEVICE_SPECIFIER), nullptr);
    EXPECT_STREQ(alcGetString(device_, ALC_DEVICE_SPECIFIER), "VUVideDA Device");
    ReportCapture capture;
    EXPECT_EQ(alcGetString(device_, 0x1234), nullptr);
    EXPECT_EQ(capture.Lines().size(), 1u);
    // The -7 marks slots that were not written. A size of 0 must leave both alone, and a size of 1
    // may change only the first.
    int32_t values[2] = {-7, -7};
    alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 0, values);
    EXPECT_EQ(values[0], -7);
    alcGetIntegerv(device_, ALC_CAPTURE_SAMPLES, 1, values);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], -7);
}

TEST_F(Devices, CapturePacketsConvertTo16kMono) {
    // 48 kHz stereo floats: one output sample per three frames, the channels averaged.
    std::vector<float> stereo(600);
    // Even indices are left and odd ones right, with different signs and a rising level, so a
    // swapped channel or a wrong frame changes the result.
    for (size_t i = 0; i < stereo.size(); ++i) stereo[i] = (i % 2 ? -0.25f : 0.5f) * float(i) / 600.0f;
    int16_t out[CAPTURE_OUTPUT_SAMPLES];
    const auto* bytes = reinterpret_cast<const uint8_t*>(stereo.data());
    ASSERT_EQ(Capture_ConvertPacket(bytes, 300, 2, 32, 48000, out), 100);
    for (int32_t k = 0; k < 100; ++k) {
        // Three frames of two channels are six floats: output 1 is made from floats 6 and 7, which
        // are frame 3.
        const float left = stereo[size_t(6 * k)];
        const float right = stereo[size_t(6 * k + 1)];
        // The comparison is exact, so the scaling, the halving and the cast that cuts towards zero
        // have to match the conversion.
        EXPECT_EQ(out[k], int16_t((right * 32767.0f + left * 32767.0f) * 0.5f)) << k;
    }
    // At 8 kHz each frame gives two samples: 1100 frames would give 2200.
    std::vector<float> mono(1100, 0.5f);
    const auto* monoBytes = reinterpret_cast<const uint8_t*>(mono.data());
    // A packet whose result doesn't fit is refused whole with 0 and not cut short, while the 2000
    // samples of the next call still fit.
    EXPECT_EQ(Capture_ConvertPacket(monoBytes, 1100, 1, 32, 8000, out), 0);
    EXPECT_EQ(Capture_ConvertPacket(monoBytes, 1000, 1, 32, 8000, out), 2000);
    // At 16 kHz frames map one to one, so each value shows alone: 2.0 is limited to 32767 and NaN
    // becomes 0.
    const float loud[2] = {2.0f, NAN};
    EXPECT_EQ(Capture_ConvertPacket(reinterpret_cast<const uint8_t*>(loud), 2, 1, 32, 16000, out), 2);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], 0);
}

TEST_F(Devices, AnUnknownCaptureNameIsLoggedAndOpensNothing) {
    ReportCapture capture;
    EXPECT_EQ(alcCaptureOpenDevice("no such microphone", 16000, AL_FORMAT_MONO16, 32000), nullptr);
    // Calling back() on an empty list is undefined, so the test stops here if nothing was logged.
    ASSERT_FALSE(capture.Lines().empty());
    EXPECT_EQ(capture.Lines().back(), "could not find device no such microphone\n");
}

TEST_F(Devices, TheDiskDriverCapturesTheInputFileIntoTheRing) {
    TempFile input("audio_capture_in.raw");
    TempFile output("audio_capture_out.raw");
    std::vector<float> recorded(4000);
    // A sawtooth from -100/128 to 99/128 that repeats every 200 samples. The cast to a signed type
    // comes first, since an unsigned i % 200 - 100 would wrap below zero.
    for (size_t i = 0; i < recorded.size(); ++i) recorded[i] = float(int32_t(i % 200) - 100) / 128.0f;
    {
        // The inner scope closes the stream, so all samples are in the file before capture opens
        // it.
        std::ofstream file(input.Path(), std::ios::binary);
        file.write(reinterpret_cast<const char*>(recorded.data()), std::streamsize(recorded.size() * sizeof(float)));
    }
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", input.Path(), 1);
    setenv("SDL_DISKAUDIOFILE", output.Path(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    const char* names = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(*names, '\0');
    // names is read up to its first terminator, so this opens the first device of the list.
    ALCdevice_struct* capture = alcCaptureOpenDevice(names, 16000, AL_FORMAT_MONO16, 32000);
    ASSERT_NE(capture, nullptr);
    alcCaptureStart(capture);
    int32_t available = 0;
    // Capture fills the ring while this thread sleeps. The limit of 5000 waits turns a stalled
    // capture into a failure instead of a hang.
    for (int32_t wait = 0; wait < 5000 && available < int32_t(recorded.size()); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        alcGetIntegerv(capture, ALC_CAPTURE_SAMPLES, 1, &available);
    }
    ASSERT_GE(available, int32_t(recorded.size()));
    std::vector<int16_t> samples(recorded.size());
    // The answer is in bytes: 4000 samples give 8000.
    EXPECT_EQ(alcCaptureSamples(capture, samples.data(), int32_t(samples.size())), int32_t(samples.size() * 2));
    EXPECT_TRUE(alcCaptureCloseDevice(capture));
    for (size_t i = 0; i < recorded.size(); ++i)
        ASSERT_EQ(samples[i], int16_t(recorded[i] * 32767.0f)) << "sample " << i;
}

// The strength of one frequency in the samples (a single DFT bin).
double Strength(const std::vector<float>& samples, double frequency, double rate) {
    double re = 0.0;
    double im = 0.0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double angle = 2.0 * std::numbers::pi * frequency * double(i) / rate;
        re += samples[i] * std::cos(angle);
        im += samples[i] * std::sin(angle);
    }
    // Joining both parts removes the phase, so it doesn't matter where the tone starts. The result
    // grows with the number of samples, so compare it only between frequencies over the same
    // samples.
    return std::hypot(re, im);
}

TEST_F(Devices, ASinePlayedThroughTheDiskDriverComesOutAtItsFrequencyAndLevel) {
    TempFile output("audio_play_out.raw");
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", output.Path(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    // A quarter second of a 1 kHz sine at 44.1 kHz, half scale.
    std::vector<int16_t> sine(44100 / 4);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = int16_t(16384.0 * std::sin(2.0 * std::numbers::pi * 1000.0 * double(i) / 44100.0));

    RecordedEnds ends;
    ALCdevice_struct* device = alcOpenDevice(nullptr);
    // Stops the test if the open fell back to the null device, which is not an ALCdevice_output.
    ASSERT_NE(dynamic_cast<ALCdevice_output*>(device), nullptr);
    ALCcontext* context = alcCreateContext(device);
    alcMakeContextCurrent(context);
    int32_t buffer = 0;
    int32_t source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, sine.data(), int32_t(sine.size() * 2), 44100);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, buffer);
    // Keeps panning out of the level, so that the gain alone scales the sine.
    alSourcei(source, AL_SOURCE_UNPANNED, 1);
    alSourcef(source, AL_GAIN, 0.5f);
    const int32_t table[1] = {source};
    EndOfPlayback_SetSourceTable(table, 1);
    // Slot 0 is the table entry just set. The voice is registered before it plays, so its end
    // can't come before anyone expects it.
    EndOfPlayback().AddVoice(0, 400001, 3);
    alSourcePlay(source);
    for (int32_t wait = 0; wait < 10000 && ends.Posted().empty(); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EndOfPlayback().Update();
    }
    // Closing comes before the file is read, so that the output is complete. The Update after it
    // shows that closing adds no second event for the finished voice.
    alcCloseDevice(device);
    EndOfPlayback().Update();
    alcMakeContextCurrent(context_);
    alcDestroyContext(context);
    ASSERT_EQ(ends.Posted().size(), 1u);
    EXPECT_EQ(ends.Posted()[0].subtype, 80);
    EXPECT_EQ(ends.Posted()[0].soundId, 400001.0);

    const std::vector<float> frames = ReadFile<float>(output.Path());
    std::vector<float> left;
    // Frames are interleaved stereo, so every second float is the left channel.
    for (size_t i = 0; i < frames.size(); i += 2) left.push_back(frames[i]);
    size_t first = 0;
    while (first < left.size() && left[first] == 0.0f) ++first;
    size_t last = left.size();
    while (last > first && left[last - 1] == 0.0f) --last;
    // 11025 samples at 44.1 kHz become about 12000 frames at 48 kHz. The lower bound leaves room
    // for what the trimming of zeros takes away.
    ASSERT_GT(last - first, 11000u) << "a quarter second at 48 kHz";
    const std::vector<float> played(left.begin() + std::ptrdiff_t(first), left.begin() + std::ptrdiff_t(last));
    double strongest = 0.0;
    double strongestStrength = 0.0;
    // Steps of 50 are exact in a double, so the scan hits 1000.0 itself and the result can be
    // compared for equality.
    for (double frequency = 100.0; frequency <= 4000.0; frequency += 50.0) {
        const double strength = Strength(played, frequency, 48000.0);
        if (strength > strongestStrength) {
            strongestStrength = strength;
            strongest = frequency;
        }
    }
    EXPECT_EQ(strongest, 1000.0);
    double power = 0.0;
    for (const float sample : played) power += double(sample) * sample;
    const double rms = std::sqrt(power / double(played.size()));
    // The peak is 0.5 * 0.5 = 0.25, and a sine's RMS is its peak over the square root of 2, about
    // 0.177.
    EXPECT_NEAR(rms, 0.5 * 0.5 / std::sqrt(2.0), 0.005) << "half scale at gain 0.5";
}

}  // namespace
