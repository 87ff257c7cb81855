#pragma once

#include "gamedata/Synth.h"

#include <string>
#include <vector>

// The text of the synthesiser's sources: lines of words, a word starting with "#" starting a comment; a voice is set by
// "key value..." pairs, times in milliseconds:
//   wave square|triangle|saw|sine|noise   duty D   pitch HZ [TO_HZ]   slide_time MS
//   vibrato SEMITONES HZ [DELAY_MS]   arpeggio STEP_MS SEMITONES...
//   attack MS   decay MS   sustain LEVEL   hold MS   release MS   volume V   delay MS
//   lowpass HZ [TO_HZ]   resonance R   highpass HZ   seed N
namespace gamedata::synth {

// The words of each line (comments dropped), with the line's number; blank lines are left out.
struct TextLine {
    int number = 0;
    std::vector<std::string> words;
};
std::vector<TextLine> ReadLines(const std::string& text);

// The number a word holds, within [low, high]; a fault is a SourceError at the line.
double Number(const std::string& word, double low, double high, const std::string& file, int line);

// Reads the settings from words[from] to the end of the line into the voice; a fault is a SourceError.
void ReadVoiceSettings(const TextLine& line, size_t from, Voice& voice, const std::string& file);

// Reads a whole text file; a missing file is a SourceError.
std::string ReadTextFile(const std::string& path, const std::string& referrer, int line);

}  // namespace gamedata::synth
