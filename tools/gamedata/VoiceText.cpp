/*
 * Splits text into numbered lines of words and turns the settings among those words into fields of
 * a Voice. ReadVoiceSettings walks the words of one line, looks each key up in a table, collects
 * the numbers that follow and hands them to the table's function. Bad input ends in a SourceError
 * that carries the file and line it was given.
 */
#include "gamedata/VoiceText.h"

#include "gamedata/SourceError.h"

#include <cctype>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace gamedata::synth {

namespace {

constexpr double kMaxMilliseconds = 60000;
constexpr double kMaxHertz = 30000;

// A setting: its key, how many numbers it takes, their range, and where they go.
struct Setting {
    const char* key;
    // The counts and the range hold for the setting as a whole: every number it takes is checked
    // against the same low and high.
    size_t least, most;
    double low, high;
    // Called with least to most numbers, already checked, so it may read the first `least` of them
    // without looking at the size.
    void (*apply)(Voice&, const std::vector<double>&);
};

double Seconds(double milliseconds) { return milliseconds / 1000; }

// Times are written in milliseconds and stored in seconds. A function here must test the size
// before it reads an optional number.
constexpr Setting kSettings[] = {
    {"duty", 1, 1, 0.01, 0.99, [](Voice& v, const std::vector<double>& n) { v.duty = n[0]; }},
    {"pitch", 1, 2, 1, kMaxHertz, [](Voice& v, const std::vector<double>& n) {
         v.frequency = n[0];
         // Leaving out the second number clears the slide, so a later "pitch 440" undoes the slide
         // of an earlier "pitch 440 880".
         v.slideTo = n.size() > 1 ? n[1] : 0;
     }},
    {"slide_time", 1, 1, 0, kMaxMilliseconds, [](Voice& v, const std::vector<double>& n) { v.slideTime = Seconds(n[0]); }},
    {"vibrato", 2, 3, 0, kMaxMilliseconds, [](Voice& v, const std::vector<double>& n) {
         // Depth and rate are stored as written; only the third number is a time.
         v.vibratoDepth = n[0];
         v.vibratoRate = n[1];
         v.vibratoDelay = n.size() > 2 ? Seconds(n[2]) : 0;
     }},
    {"arpeggio", 2, 65, -48, 1000, [](Voice& v, const std::vector<double>& n) {
         // The first number is the step time and the rest are the steps: "arpeggio 60 0 4 7"
         // stores 0.06 and the list 0, 4, 7. The shared range has to admit both negative steps and
         // long times.
         v.arpeggioStep = Seconds(n[0]);
         v.arpeggio.assign(n.begin() + 1, n.end());
     }},
    {"attack", 1, 1, 0, kMaxMilliseconds, [](Voice& v, const std::vector<double>& n) { v.envelope.attack = Seconds(n[0]); }},
    {"decay", 1, 1, 0, kMaxMilliseconds, [](Voice& v, const std::vector<double>& n) { v.envelope.decay = Seconds(n[0]); }},
    {"sustain", 1, 1, 0, 1, [](Voice& v, const std::vector<double>& n) { v.envelope.sustain = n[0]; }},
    {"hold", 1, 1, 0, kMaxMilliseconds, [](Voice& v, const std::vector<double>& n) { v.envelope.hold = Seconds(n[0]); }},
    {"release", 1, 1, 0, kMaxMilliseconds, [](Voice& v, const std::vector<double>& n) { v.envelope.release = Seconds(n[0]); }},
    {"volume", 1, 1, 0, 4, [](Voice& v, const std::vector<double>& n) { v.volume = n[0]; }},
    {"delay", 1, 1, 0, kMaxMilliseconds, [](Voice& v, const std::vector<double>& n) { v.delay = Seconds(n[0]); }},
    {"lowpass", 1, 2, 1, kMaxHertz, [](Voice& v, const std::vector<double>& n) {
         v.lowpass = n[0];
         v.lowpassTo = n.size() > 1 ? n[1] : 0;
     }},
    {"resonance", 1, 1, 0, 0.95, [](Voice& v, const std::vector<double>& n) { v.resonance = n[0]; }},
    {"highpass", 1, 1, 1, kMaxHertz, [](Voice& v, const std::vector<double>& n) { v.highpass = n[0]; }},
    {"seed", 1, 1, 0, 4294967295.0, [](Voice& v, const std::vector<double>& n) { v.seed = uint32_t(n[0]); }},
};

// Tells where a setting's numbers end and the next key begins. The whole word must parse: "12" is
// a number, "12ms" is not.
bool IsNumber(const std::string& word) {
    double value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    return error == std::errc() && end == word.data() + word.size();
}

}  // namespace

// Lines count from 1 and blank ones are counted but not returned, so the numbers match the text
// and each returned line has at least one word. In "C#4 # lead" the first "#" follows a letter and
// stays; the second follows a space and cuts the line there.
std::vector<TextLine> ReadLines(const std::string& text) {
    std::vector<TextLine> lines;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // A comment starts with a word that starts with "#"; inside a word it is a sharp ("C#4").
        for (size_t at = raw.find('#'); at != std::string::npos; at = raw.find('#', at + 1)) {
            // The cast is needed because std::isspace is undefined for negative values, which a
            // plain char may hold.
            if (at == 0 || std::isspace(static_cast<unsigned char>(raw[at - 1]))) {
                raw.resize(at);
                break;
            }
        }
        std::istringstream words(raw);
        TextLine line{number, {std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()}};
        if (!line.words.empty()) lines.push_back(std::move(line));
    }
    return lines;
}

double Number(const std::string& word, double low, double high, const std::string& file, int line) {
    double value = 0;
    // A sign makes a transposition read as what it is: "+3".
    const char* begin = word.data() + (word.size() > 1 && word[0] == '+' ? 1 : 0);
    // from_chars accepts no leading plus, hence the skip above. It must also stop at the end of
    // the word, so "3x" is refused.
    const auto [end, error] = std::from_chars(begin, word.data() + word.size(), value);
    if (error != std::errc() || end != word.data() + word.size()) throw SourceError(file, line, "\"" + word + "\" is no number");
    // Written as a negated test so that "nan", which from_chars parses, fails it too.
    if (!(value >= low && value <= high)) {
        std::ostringstream range;
        range << word << " is not within " << low << " to " << high;
        throw SourceError(file, line, range.str());
    }
    return value;
}

// Starts at word `from`, so a caller can keep leading words for itself. Settings apply in order, a
// later one overriding an earlier one, and those before an error have already changed the voice.
void ReadVoiceSettings(const TextLine& line, size_t from, Voice& voice, const std::string& file) {
    const std::vector<std::string>& w = line.words;
    for (size_t i = from; i < w.size();) {
        const std::string& key = w[i++];
        if (key == "wave") {
            // The wave takes a name instead of numbers, so it is handled outside the table.
            if (i >= w.size() || !ParseWave(w[i], voice.wave)) {
                throw SourceError(file, line.number, "wave is square, triangle, saw, sine or noise");
            }
            ++i;
            continue;
        }
        const Setting* setting = nullptr;
        for (const Setting& s : kSettings) {
            if (key == s.key) setting = &s;
        }
        if (!setting) throw SourceError(file, line.number, "unknown setting \"" + key + "\"");
        std::vector<double> numbers;
        // Stops at `most`, so a surplus number is read as the next key: "duty 0.5 0.6" fails with
        // 0.6 as an unknown setting.
        for (; i < w.size() && IsNumber(w[i]) && numbers.size() < setting->most; ++i) {
            numbers.push_back(Number(w[i], setting->low, setting->high, file, line.number));
        }
        if (numbers.size() < setting->least) {
            throw SourceError(file, line.number, key + " takes " + std::to_string(setting->least) + " number(s) or more");
        }
        setting->apply(voice, numbers);
    }
}

// A failure is reported at the referrer's line, where the path was named, not in the file that
// could not be opened. An empty file gives an empty string.
std::string ReadTextFile(const std::string& path, const std::string& referrer, int line) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw SourceError(referrer, line, "cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace gamedata::synth
