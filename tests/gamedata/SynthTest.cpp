// The data tool's synthesiser: voices, levels, the texts of effects and songs, and the game's effects.
#include "gamedata/EffectRecipe.h"
#include "gamedata/GameSource.h"
#include "gamedata/Sequencer.h"
#include "gamedata/Sounds.h"
#include "gamedata/SourceError.h"
#include "gamedata/Synth.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace gamedata::synth;

// Builds patterns too long to write out; zero times gives an empty text.
std::string Repeat(const std::string& text, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}

// The cast comes before the division, so lengths under a second keep their fraction.
double Seconds(const std::vector<float>& samples) { return double(samples.size()) / kSampleRate; }
// Decibels of full scale for an amplitude: 1 gives 0, 0.5 about -6.02, and 0 gives minus infinity.
double Decibels(float level) { return 20 * std::log10(level); }

// Upward zero crossings a second: the pitch of a plain tone.
double Pitch(const std::vector<float>& s) {
    // A crossing is a negative sample followed by one at or above zero, so a sample of exactly 0
    // counts once. A tone that starts at zero and rises misses its first crossing, which the
    // callers' tolerance of one percent absorbs.
    int crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) crossings += s[i - 1] < 0 && s[i] >= 0;
    return crossings / Seconds(s);
}

TEST(Synth, EveryVoiceEndsAtExactSilenceWhateverItsShape) {
    // The four shapes cover the defaults, a decay to a sustain of zero, an attack and release of
    // no length, and a long held note. The third is the hard one: it has no release to fade
    // through, yet its last sample must still be zero.
    Envelope plain, percussive, instant, heldLong;
    percussive.decay = 0.08, percussive.sustain = 0, percussive.release = 0.005;
    instant.attack = 0, instant.hold = 0.05, instant.release = 0;
    heldLong.attack = 0.3, heldLong.decay = 0.1, heldLong.sustain = 0.4, heldLong.hold = 0.5, heldLong.release = 0.4;
    for (const Envelope& envelope : {plain, percussive, instant, heldLong}) {
        EXPECT_EQ(envelope.Level(envelope.Length()), 0.0);
        for (const Wave wave : {Wave::SQUARE, Wave::TRIANGLE, Wave::SAW, Wave::SINE, Wave::NOISE}) {
            Voice voice;
            voice.wave = wave;
            voice.envelope = envelope;
            voice.frequency = 300, voice.slideTo = 2000;
            // Filters carry state from sample to sample and can ring on after their input stops,
            // so both are switched on to show that the ending is silent behind them too.
            voice.lowpass = 800, voice.lowpassTo = 6000, voice.resonance = 0.9, voice.highpass = 50;
            std::vector<float> samples;
            AddVoice(voice, samples);
            // VoiceSamples has to foretell exactly what AddVoice makes. The vector starts empty,
            // so its size is this voice's alone.
            ASSERT_EQ(samples.size(), VoiceSamples(voice));
            EXPECT_EQ(samples.back(), 0.0f) << int(wave) << " " << envelope.Length();
            // Without this, a voice that made nothing but zeros would pass the check on its
            // ending.
            EXPECT_GT(Peak(samples), 0.0f);
        }
    }
}

TEST(Synth, LevelsAreScaledToTheirPeakAndFullScaleNeverWrapsRound) {
    std::vector<float> samples = {0.1f, -0.4f, 0.2f};
    // The peak counts by magnitude, here the 0.4 of the negative sample. It becomes 10^(-6/20),
    // about 0.501, and 0.1 becomes about 0.125, a quarter of it as before.
    Normalise(samples, -6);
    EXPECT_NEAR(Decibels(Peak(samples)), -6, 1e-4);
    EXPECT_NEAR(samples[0], -samples[1] / 4, 1e-6);

    // A peak of zero gives no ratio to scale by, so silence must come back as silence.
    std::vector<float> silence(10, 0.0f);
    Normalise(silence, -6);
    EXPECT_EQ(Peak(silence), 0.0f);

    // Values beyond full scale are held at 32767 either way; 1.7 times 32767 is about 55704, which
    // would wrap to a negative number in 16 bits. The 0.5 shows rounding: 16383.5 becomes 16384.
    const std::vector<int16_t> pcm = ToPcm16({1.0f, 1.7f, -1.0f, -3.0f, 0.5f});
    EXPECT_EQ(pcm, (std::vector<int16_t>{32767, 32767, -32767, -32767, 16384}));
}

TEST(Sequencer, NotesPlayAtTheirPitchAndTranspositionsMoveThem) {
    // The text stops after "song " so that each case can add its own entry. Four steps at tempo 60
    // last one second, which makes a step a quarter of a beat.
    const std::string kSong =
        "tempo 60\ninstrument tone wave sine attack 1 release 1\nchannel lead tone\npattern A\nlead A4 . . .\nsong ";
    // A transposition counts semitones: +12 doubles 440 Hz, and -3 gives 440 times 2^(-3/12),
    // about 370 Hz.
    const struct {
        const char* entry;
        double pitch;
    } kCases[] = {{"A", 440}, {"A+12", 880}, {"A-3", 370}};
    for (const auto& c : kCases) {
        const std::vector<float> loop = RenderSong(ParseSong(kSong + c.entry, "song.txt"));
        EXPECT_DOUBLE_EQ(Seconds(loop), 1.0) << c.entry;
        EXPECT_NEAR(Pitch(loop), c.pitch, c.pitch / 100) << c.entry;
    }
}

// A note that starts on the last step and is held over the loop's end sounds on at the start: the
// first sample carries on from the last.
TEST(Sequencer, ANoteHeldOverTheLoopsEndRingsOnAtItsStart) {
    const std::vector<float> loop = RenderSong(ParseSong(
        "tempo 120\ninstrument tone wave sine attack 20 release 30\nchannel lead tone\n"
        "pattern A\nlead . . - A3\nsong A",
        "song.txt"));
    // Four steps at tempo 120 last half a second. The fixed sample positions read below rely on
    // this length.
    ASSERT_EQ(loop.size(), size_t(kSampleRate / 2));
    // The steepest change between neighbouring samples of a sine is 2 pi times its frequency over
    // the sample rate, times its peak. A3 is 220 Hz, so a larger jump from the last sample to the
    // first would be a click at the seam.
    const double largestStep = 2 * M_PI * 220.0 / kSampleRate * Peak(loop);
    EXPECT_GT(std::abs(loop[10]), 0.1f) << "the held note sounds at the start";
    EXPECT_LE(std::abs(loop.front() - loop.back()), largestStep);
    // The rest on the third step silences it once its release is over.
    EXPECT_LT(Peak({loop.begin() + kSampleRate / 4 + kSampleRate / 30, loop.begin() + 3 * kSampleRate / 8}), 1e-6f);
}

TEST(SoundText, FaultsNameTheFileTheLineAndWhatIsWrong) {
    const std::string kHead = "tempo 100\ninstrument a wave square\nchannel lead a\nchannel drums kit\ndrum k a\n";
    // The last case is just over the limit: at tempo 20 with one step to the beat a step lasts 3
    // seconds, and its 61 steps make 183.
    const struct {
        bool song;
        std::string text;
        const char* fault;
    } kCases[] = {
        {false, "peak -6\nwave square\n", "fx.txt:2: a voice's settings follow a \"voice\" line"},
        {false, "voice\nwave organ\n", "fx.txt:2: wave is square, triangle, saw, sine or noise"},
        {false, "voice\nwobble 3\n", "fx.txt:2: unknown setting \"wobble\""},
        {false, "voice\npitch 440\nduty 1.5\n", "fx.txt:3: 1.5 is not within 0.01 to 0.99"},
        {false, "voice\nvibrato 0.5\n", "fx.txt:2: vibrato takes 2 number(s) or more"},
        {false, "voice\nhold 9000 release 9000\n", "fx.txt:2: an effect lasts 10 seconds at most"},
        {false, "# nothing\n", "fx.txt:1: an effect has a voice at least"},
        {true, kHead + "pattern A\nlead H4 .\nsong A\n", "song.txt:7: \"H4\" is no note"},
        {true, kHead + "pattern A\nlead C4 .\ndrums k . .\nsong A\n", "song.txt:8: a pattern's channels have equally many steps (2)"},
        {true, kHead + "pattern A\ndrums x .\nsong A\n", "song.txt:7: \"x\" is no drum of the kit"},
        {true, kHead + "pattern A\nlead C4 .\nsong A B\n", "song.txt:8: no pattern B"},
        {true, kHead + "pattern A\nlead C4 .\nsong A,A\n", "song.txt:8: channel lead plays in two patterns at once"},
        {true, kHead + "pattern A\nlead C4 .\nsong A+30\n", "song.txt:8: +30 is not within -24 to 24"},
        {true, "instrument a\nchannel lead a\npattern A\nlead C4\nsong A\n", "song.txt:1: a song has a tempo"},
        {true, "tempo 20\nsteps 1\ninstrument a\nchannel lead a\npattern A\nlead C4" + Repeat(" .", 60) + "\nsong A\n",
         "song.txt:1: a song loops within 180 seconds"},
    };
    for (const auto& c : kCases) {
        try {
            if (c.song) {
                ParseSong(c.text, "song.txt");
            } else {
                ParseEffect(c.text, "fx.txt");
            }
            // Reached only when the parser accepted the text. It records a failure without
            // throwing, so the remaining cases still run.
            ADD_FAILURE() << c.fault;
        } catch (const gamedata::SourceError& fault) {
            EXPECT_STREQ(fault.what(), c.fault);
        }
    }
}

// Every designed effect of the game ends in silence, peaks below full scale, and lasts as its role
// needs: the hum outlasts the longest capture, the pour fills its second, the menu click is short
// and soft because it plays on every move.
TEST(GameEffects, EveryEffectEndsSilentAndTheTimedOnesLastAsTheirRolesNeed) {
    // LoadSounds needs only the directory here; the rest of the game is not loaded.
    gamedata::GameSource game;
    game.directory = GAME_SOURCES;
    gamedata::LoadSounds(game);
    // Roles are tied to sounds by index, so this table has to follow if those sounds are
    // renumbered.
    const struct {
        int32_t index;
        double shortest, longest, loudest;  // seconds, seconds, dB of full scale
    } kRoles[] = {{28, 1.6, 3, -6}, {10, 0.8, 1.3, -6}, {3, 0.02, 0.1, -12}, {24, 0.02, 0.15, -6}};
    int effects = 0;
    for (const gamedata::SoundSource& sound : game.sounds) {
        if (sound.recipe != gamedata::SoundRecipe::EFFECT) continue;
        SCOPED_TRACE(sound.file);
        ++effects;
        const std::vector<float> samples = gamedata::RenderSound(sound);
        EXPECT_EQ(samples.back(), 0.0f);
        // The small allowance covers rounding in an effect scaled to exactly -3 dB.
        EXPECT_LE(Decibels(Peak(samples)), -3 + 1e-3);
        for (const auto& role : kRoles) {
            if (role.index != sound.index) continue;
            EXPECT_GE(Seconds(samples), role.shortest);
            EXPECT_LE(Seconds(samples), role.longest);
            EXPECT_LE(Decibels(Peak(samples)), role.loudest + 1e-3);
        }
    }
    // Shows that the loop had effects to check; adding or removing one means changing this number.
    EXPECT_EQ(effects, 27);
}

}  // namespace
