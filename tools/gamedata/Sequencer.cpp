/*
 * Turns a song's text into timed notes and the notes into one loop of samples. SongReader takes
 * the text line by line, so a name has to be defined above the line that uses it: instruments
 * before drums and channels, channels before pattern lines, patterns before the song. Song entries
 * are expanded into one step list per channel, and MakeNotes turns these into notes once the tempo
 * is known. RenderSong then mixes the notes, adds the echo and keeps one pass.
 */
#include "gamedata/Sequencer.h"

#include "gamedata/SourceError.h"
#include "gamedata/VoiceText.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

namespace gamedata::synth {

namespace {

// The longest loop a song may make: long enough for any piece of the game, short enough that a slip
// in a song cannot claim gigabytes.
constexpr double kMaxLoopSeconds = 180;
// Far more than the fastest song fits in that time (400 beats a minute, 16 steps a beat); with the
// channel cap it bounds what a song's steps claim while it is read, before its tempo is known.
constexpr size_t kMaxSteps = size_t(1) << 16;
constexpr size_t kMaxChannels = 16;

struct Step {
    // Frequency, instrument and volume count only for a NOTE. A default Step is a REST, which
    // AddToSong relies on to fill the channels that no pattern plays.
    enum Kind { HOLD, REST, NOTE } kind = REST;
    double frequency = 0;
    size_t instrument = 0;
    double volume = 1;
};

struct Channel {
    std::string name;
    std::optional<size_t> instrument;  // none: a kit
};

struct Pattern {
    size_t steps = 0;
    // Keyed by the index into channels_. The steps stay as text because the same pattern can be
    // played with different transpositions; ReadStep converts them anew at each use.
    std::map<size_t, std::vector<std::string>> lines;  // by channel
    int line = 0;
};

// A note name: a letter, an optional sharp or flat, an octave; as a MIDI key number.
std::optional<int> KeyOfNote(const std::string& name) {
    static constexpr int kLetters[] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int key = kLetters[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') key += 1, ++at;
    else if (name[at] == 'b') key -= 1, ++at;
    if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return std::nullopt;
    // Octaves start at C and C4 is key 60, so the octave digit is raised by one: "A4" gives 9 + 12
    // * 5 = 69, and "Bb5" gives 11 - 1 + 12 * 6 = 82.
    return key + 12 * (name[at] - '0' + 1);
}

// Good for one text: the names and steps gather in the members while Read runs, and Read moves the
// finished song out at the end.
class SongReader {
public:
    SongReader(const std::string& file) : file_(file) {}

    Song Read(const std::string& text) {
        double tempo = 0, beatSteps = 4;
        Pattern* pattern = nullptr;
        for (const TextLine& line : ReadLines(text)) {
            const std::vector<std::string>& w = line.words;
            const std::string& key = w[0];
            if (key == "pattern" && w.size() == 2) {
                if (patterns_.count(w[1])) Fail(line, "pattern " + w[1] + " is defined twice");
                // Entries of a std::map stay where they are when others are added, so this pointer
                // and those AddToSong takes remain valid.
                pattern = &patterns_[w[1]];
                pattern->line = line.number;
            } else if (pattern && Find(channels_, w[0], [](const Channel& c) { return c.name; })) {
                ReadPatternLine(line, *pattern);
            } else if (key == "tempo" && w.size() == 2) {
                tempo = Number(w[1], 20, 400, file_, line.number);
            } else if (key == "steps" && w.size() == 2) {
                beatSteps = Number(w[1], 1, 16, file_, line.number);
            } else if (key == "peak" && w.size() == 2) {
                song_.peakDb = Number(w[1], -60, 0, file_, line.number);
            } else if (key == "echo" && w.size() == 3) {
                song_.echoSeconds = Number(w[1], 1, 2000, file_, line.number) / 1000;
                song_.echoFeedback = Number(w[2], 0, 0.9, file_, line.number);
            } else if (key == "instrument" && w.size() >= 2) {
                if (Find(instrumentNames_, w[1], [](const std::string& n) { return n; })) Fail(line, "instrument " + w[1] + " is defined twice");
                instrumentNames_.push_back(w[1]);
                // The names and the voices are parallel lists: both grow here together, and the
                // index Instrument finds in one is used in the other.
                instruments_.emplace_back();
                ReadVoiceSettings(line, 2, instruments_.back(), file_);
            } else if (key == "drum" && w.size() == 3 && w[1].size() == 1) {
                drums_[w[1][0]] = Instrument(line, w[2]);
            } else if (key == "channel" && w.size() == 3) {
                // A channel added after song steps exist would have a shorter step list than the
                // rest, and MakeNotes reads song_.steps entries from each list.
                if (song_.steps > 0) Fail(line, "channels come before the song");
                if (channels_.size() == kMaxChannels) Fail(line, "a song has 16 channels at most");
                if (Find(channels_, w[1], [](const Channel& c) { return c.name; })) Fail(line, "channel " + w[1] + " is defined twice");
                channels_.push_back({w[1], w[2] == "kit" ? std::nullopt : std::optional<size_t>(Instrument(line, w[2]))});
            } else if (key == "song") {
                for (size_t i = 1; i < w.size(); ++i) AddToSong(line, w[i]);
            } else {
                Fail(line, "unknown line \"" + key + "\"");
            }
        }
        // Accepted tempos start at 20, so 0 can only mean that no tempo line was read.
        if (tempo == 0) Fail({1, {}}, "a song has a tempo");
        if (song_.steps == 0) Fail({1, {}}, "a song has a \"song\" line of patterns");
        // At 120 beats a minute and 4 steps a beat, a step lasts 60 / 480 = 0.125 seconds. This
        // has to be set before MakeNotes, which computes starts and holds from it.
        song_.stepSeconds = 60 / (tempo * beatSteps);
        if (double(song_.steps) * song_.stepSeconds > kMaxLoopSeconds) Fail({1, {}}, "a song loops within 180 seconds");
        MakeNotes();
        return std::move(song_);
    }

private:
    [[noreturn]] void Fail(const TextLine& line, const std::string& message) const { throw SourceError(file_, line.number, message); }

    template <typename Item, typename NameOf>
    static std::optional<size_t> Find(const std::vector<Item>& items, const std::string& name, NameOf nameOf) {
        for (size_t i = 0; i < items.size(); ++i) {
            if (nameOf(items[i]) == name) return i;
        }
        return std::nullopt;
    }

    size_t Instrument(const TextLine& line, const std::string& name) const {
        const auto found = Find(instrumentNames_, name, [](const std::string& n) { return n; });
        if (!found) Fail(line, "no instrument " + name);
        return *found;
    }

    void ReadPatternLine(const TextLine& line, Pattern& pattern) {
        const size_t channel = *Find(channels_, line.words[0], [](const Channel& c) { return c.name; });
        if (pattern.lines.count(channel)) Fail(line, "channel " + line.words[0] + " appears twice in the pattern");
        std::vector<std::string> steps;
        for (size_t i = 1; i < line.words.size(); ++i) {
            if (line.words[i] != "|") steps.push_back(line.words[i]);
        }
        // The first line of a pattern sets its length and the following ones must match it. Bars
        // were dropped above, so they do not count as steps.
        if (!pattern.lines.empty() && steps.size() != pattern.steps) {
            Fail(line, "a pattern's channels have equally many steps (" + std::to_string(pattern.steps) + ")");
        }
        if (steps.empty()) Fail(line, "a pattern line has steps");
        pattern.steps = steps.size();
        // Each step is checked here, where its line is known.
        for (const std::string& step : steps) ReadStep(line, channel, step, 0);
        pattern.lines[channel] = std::move(steps);
    }

    Step ReadStep(const TextLine& line, size_t channel, const std::string& text, int transpose) const {
        Step step;
        // Hold and rest are recognised as whole words only, so neither takes a volume.
        if (text == ".") return Step{Step::HOLD};
        if (text == "-") return step;
        std::string name = text;
        const size_t slash = text.find('/');
        if (slash != std::string::npos) {
            name = text.substr(0, slash);
            // The digits are shares of nine: "C4/9" plays at full volume and "C4/3" at a third.
            step.volume = Number(text.substr(slash + 1), 1, 9, file_, line.number) / 9;
        }
        step.kind = Step::NOTE;
        if (const std::optional<size_t> instrument = channels_[channel].instrument) {
            const std::optional<int> key = KeyOfNote(name);
            if (!key) Fail(line, "\"" + text + "\" is no note");
            step.instrument = *instrument;
            // Equal temperament around A4, key 69, at 440 Hz: transposed by 12, A4 becomes 440 * 2
            // = 880 Hz.
            step.frequency = 440 * std::exp2((*key + transpose - 69) / 12.0);
        } else {
            // The length test also guards name[0], as the name is empty when the step starts with
            // a slash.
            const auto drum = name.size() == 1 ? drums_.find(name[0]) : drums_.end();
            if (drum == drums_.end()) Fail(line, "\"" + text + "\" is no drum of the kit");
            step.instrument = drum->second;
            step.frequency = instruments_[drum->second].frequency;
        }
        return step;
    }

    // An entry of the song: patterns played together ("A+3,drums"), each with its own transposition.
    void AddToSong(const TextLine& line, const std::string& entry) {
        std::vector<std::pair<const Pattern*, int>> parts;
        // For "A+3,drums" the first part is "A+3", split into the name "A" and the shift "+3", and
        // the second is "drums" with shift 0. The loop runs at least once, so parts[0] exists
        // below. An empty part, as after a trailing comma, is looked up like the others.
        for (size_t from = 0; from <= entry.size();) {
            const size_t comma = std::min(entry.find(',', from), entry.size());
            const std::string part = entry.substr(from, comma - from);
            from = comma + 1;
            const size_t sign = part.find_first_of("+-");
            const auto found = patterns_.find(part.substr(0, sign));
            if (found == patterns_.end()) Fail(line, "no pattern " + part.substr(0, sign));
            const int transpose = sign == std::string::npos ? 0 : int(Number(part.substr(sign), -24, 24, file_, line.number));
            if (!parts.empty() && found->second.steps != parts[0].first->steps) Fail(line, "patterns played together have equally many steps");
            parts.push_back({&found->second, transpose});
        }
        const size_t length = parts[0].first->steps;
        // Checked before the steps are appended, so an oversized song fails without claiming their
        // memory.
        if (song_.steps + length > kMaxSteps) Fail(line, "the song is too long");
        channelSteps_.resize(channels_.size());
        for (size_t c = 0; c < channels_.size(); ++c) {
            const std::vector<std::string>* steps = nullptr;
            int transpose = 0;
            for (const auto& [pattern, shift] : parts) {
                const auto found = pattern->lines.find(c);
                if (found == pattern->lines.end()) continue;
                if (steps) Fail(line, "channel " + channels_[c].name + " plays in two patterns at once");
                steps = &found->second;
                // A kit's letters name drums rather than pitches, so the shift does not reach
                // them.
                transpose = channels_[c].instrument ? shift : 0;
            }
            for (size_t s = 0; s < length; ++s) {
                // Every channel gets exactly length steps, silent ones included, so the lists stay
                // aligned. A silent channel gets rests, which end a note held over from the entry
                // before; a pattern that opens with "." carries that note on instead.
                channelSteps_[c].push_back(steps ? ReadStep(line, c, (*steps)[s], transpose) : Step{});
            }
        }
        song_.steps += length;
    }

    // Each note lasts until its channel's next step that does not hold it, round the loop's end.
    void MakeNotes() {
        const size_t n = song_.steps;
        for (const std::vector<Step>& steps : channelSteps_) {
            for (size_t s = 0; s < n; ++s) {
                if (steps[s].kind != Step::NOTE) continue;
                // For a note on step 6 of 8 with holds on steps 7, 0 and 1, the length is 4. The
                // bound of n ends the search when the channel holds nothing but this one note.
                // Holds that follow a rest belong to no note and stay silent.
                size_t length = 1;
                while (length < n && steps[(s + length) % n].kind == Step::HOLD) ++length;
                SongNote note;
                note.start = double(s) * song_.stepSeconds;
                note.voice = instruments_[steps[s].instrument];
                Voice& v = note.voice;
                // Scaled by the same ratio as the pitch to keep the interval of the glide: an
                // instrument sliding from 220 to 110 Hz slides from 440 to 220 when played at 440.
                // It has to come before the next line overwrites the instrument's own frequency.
                if (v.slideTo > 0) v.slideTo *= steps[s].frequency / v.frequency;
                v.frequency = steps[s].frequency;
                v.volume *= steps[s].volume;
                // Attack and decay use up part of the note's time: 0.5 seconds with 0.01 of attack
                // and 0.09 of decay leave a hold of 0.4. A note shorter than the two together gets
                // no hold rather than a negative one.
                v.envelope.hold = std::max(0.0, double(length) * song_.stepSeconds - v.envelope.attack - v.envelope.decay);
                song_.notes.push_back(std::move(note));
            }
        }
        // The notes were gathered channel by channel; a stable sort keeps the channel order among
        // notes that start together.
        std::stable_sort(song_.notes.begin(), song_.notes.end(), [](const SongNote& a, const SongNote& b) { return a.start < b.start; });
    }

    std::string file_;
    Song song_;
    std::vector<std::string> instrumentNames_;
    std::vector<Voice> instruments_;
    std::map<char, size_t> drums_;
    std::vector<Channel> channels_;
    std::map<std::string, Pattern> patterns_;
    std::vector<std::vector<Step>> channelSteps_;
};

}  // namespace

Song ParseSong(const std::string& text, const std::string& file) { return SongReader(file).Read(text); }

std::vector<float> RenderSong(const Song& song) {
    // Two passes are played one after the other and the second is kept: it starts with what rings
    // on from the first, exactly as every pass but the very first sounds when the song loops.
    const size_t loop = size_t(std::lround(double(song.steps) * song.stepSeconds * kSampleRate));
    std::vector<float> mix(2 * loop, 0.0f);
    for (size_t pass = 0; pass < 2; ++pass) {
        for (const SongNote& note : song.notes) {
            // Start times are rounded to samples one by one from the start of the pass, so
            // rounding errors do not add up along the song.
            AddVoice(note.voice, mix, pass * loop + size_t(std::lround(note.start * kSampleRate)));
        }
    }
    // Brings the mix back to exactly two passes whatever the voices did to its length, so the part
    // kept below is exactly one loop long.
    mix.resize(2 * loop);
    const size_t delay = size_t(std::lround(song.echoSeconds * kSampleRate));
    if (delay > 0) {
        // Running forwards in place feeds echoes back into the echo: with a feedback of 0.5, a
        // sound returns at 0.5, then 0.25, and so on. It covers both passes before the cut, so the
        // kept one opens with the echoes of the first. A delay of 0 must skip this, or each sample
        // would be added to itself.
        for (size_t i = delay; i < mix.size(); ++i) mix[i] += float(song.echoFeedback) * mix[i - delay];
    }
    std::vector<float> out(mix.begin() + std::ptrdiff_t(loop), mix.end());
    // The level is set on the kept pass alone, after the echo, so the first pass has no say in it.
    Normalise(out, song.peakDb);
    return out;
}

}  // namespace gamedata::synth
