#pragma once

#include "gamedata/Synth.h"

#include <string>
#include <vector>

// Music as text, played by the synthesiser. A song's text:
//   tempo BPM            steps BEAT_STEPS (steps a beat, 4 when left out)     peak DB
//   echo MS FEEDBACK     (a delay on the mix; left out, none)
//   instrument NAME SETTINGS...      (a voice, VoiceText.h; a note sets its pitch, keeping its glide)
//   drum LETTER INSTRUMENT           (a kit's letter plays the instrument at the instrument's pitch)
//   channel NAME INSTRUMENT|kit
//   pattern NAME, then lines "CHANNEL STEP..." of equally many steps: a note ("C4", "F#3", "Bb5"),
//     or a kit's letter, optionally with a volume "/1".."/9" (9 is full); "." holds the note before
//     it, "-" is silence; "|" only guides the eye
//   song PATTERN[+N|-N]...           (in order, N semitones up or down for every channel but a kit's)
// The song loops from its end to its start: notes that ring past the end sound over its beginning,
// so the loop has no seam.
namespace gamedata::synth {

// A note of a pass: its start within the loop, seconds, and its voice, held until the next step of
// its channel that does not hold it.
struct SongNote {
    double start = 0;
    Voice voice;
};

struct Song {
    double stepSeconds = 0.125;
    size_t steps = 0;  // in one pass of the song
    double peakDb = -10;
    double echoSeconds = 0, echoFeedback = 0;
    std::vector<SongNote> notes;  // of one pass, in order of their start
};

// A fault is a SourceError naming the file.
Song ParseSong(const std::string& text, const std::string& file);
// One pass of the song as a loop: its last sample runs on into its first.
std::vector<float> RenderSong(const Song& song);

}  // namespace gamedata::synth
