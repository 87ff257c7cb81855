/*
 * Turns an art file into the frames of a sprite, checked against the width, height and frame count
 * the caller expects. Frames enters through Load, which checks the path, reads the whole file and
 * passes PNG bytes to ReadPng and text to ReadText. A text file either draws its frames with its
 * own palette of characters or tints those of another file, for which ReadText calls Load a second
 * time. The game's palette is read at first need and kept in the object. Faults in the art are
 * thrown as SourceError with the file and line to look at.
 */
#include "gamedata/ArtFiles.h"

#include "gamedata/SourceError.h"

#include <png.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace gamedata {

namespace {

// The largest art file read: far above the biggest strip a texture page can hold, small enough that
// a stray file cannot claim the machine's memory.
constexpr uintmax_t kMaxFileBytes = uintmax_t(64) << 20;

// While a frame still lacks rows, a line whose first word is one of these counts as the frame's
// early end, not as pixels.
constexpr const char* kKeywords[] = {"palette", "frame", "from", "flash"};

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

bool IsKeyword(const std::string& word) { return std::find(std::begin(kKeywords), std::end(kKeywords), word) != std::end(kKeywords); }

// Text after the words a line needs may only be a comment.
void CheckRest(const std::vector<std::string>& words, size_t needed, const std::string& file, int line) {
    // Words splits at blanks, so no word is empty and its first character can be read. With two
    // words needed, "red #ff0000 # warm" passes and "red #ff0000 warm" throws.
    if (words.size() > needed && words[needed][0] != '#') {
        throw SourceError(file, line, "unexpected \"" + words[needed] + "\" (a comment starts with '#')");
    }
}

// A literal #RRGGBB or #RRGGBBAA, or a name of the game's palette.
bool ColourOf(const std::string& word, const std::map<std::string, uint32_t>& palette, uint32_t& colour) {
    // The '#' alone decides: a malformed literal is not looked up as a name.
    if (word[0] == '#') return ParseColour(word, colour);
    const auto named = palette.find(word);
    if (named == palette.end()) return false;
    colour = named->second;
    return true;
}

// Packs the stored R, G, B, A bytes as 0xAARRGGBB, so 255, 128, 0, 255 becomes 0xffff8000. The
// position must lie inside the image.
uint32_t PixelAt(const Image& image, int32_t x, int32_t y) {
    const uint8_t* p = &image.rgba[(size_t(y) * size_t(image.width) + size_t(x)) * 4];
    return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
}

// Whether the path names a .txt or .png file inside the art folder.
bool IsArtPath(const std::string& path) {
    const std::filesystem::path p(path);
    if (path.empty() || p.is_absolute() || (p.extension() != ".txt" && p.extension() != ".png")) return false;
    // Compares whole path components: "a/../b.txt" is refused although it would stay inside the
    // folder, while "a..b.txt" passes.
    return std::none_of(p.begin(), p.end(), [](const std::filesystem::path& part) { return part == ".."; });
}

// The whole file; a missing one is a fault where it was named.
std::string ReadFile(const std::string& path, const std::string& shown, const ArtReference& from) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) throw SourceError(from.file, from.line, "no art file " + shown);
    // The size is checked before the buffer is allocated, so an oversized file costs no memory.
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxFileBytes) {
        throw SourceError(path, 1, "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes");
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(size_t(size), '\0');
    // A file that could not be opened ends up here too, since reading from a failed stream fails,
    // as does a file that has become shorter than its measured size.
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) throw SourceError(path, 1, "cannot read the file");
    return bytes;
}

// The lines of a text without carriage returns and trailing blanks, numbered from 1.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
        // Empty lines are kept, so that index + 1 remains the line number used in messages.
        lines.push_back(line);
    }
    return lines;
}

bool IsBlankOrComment(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == '#';
}

std::vector<Image> ReadPng(const std::string& file, const std::string& bytes, int32_t width, int32_t height, int32_t frames) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        throw SourceError(file, 1, std::string("not a PNG file: ") + image.message);
    }
    // Multiplied in 64 bits, so that a large width times the frame count cannot wrap around and
    // match by accident. Four frames of 16 x 16 need a picture of 64 x 16.
    if (int64_t(image.width) != int64_t(width) * frames || int64_t(image.height) != height) {
        const std::string found = std::to_string(image.width) + " x " + std::to_string(image.height);
        // Leaving before png_image_finish_read means that libpng's read state has to be released
        // by hand.
        png_image_free(&image);
        throw SourceError(file, 1, "the picture is " + found + ", the sprite's " + std::to_string(frames) + " frames of " +
                                       std::to_string(width) + " x " + std::to_string(height) + " side by side are " +
                                       std::to_string(width * frames) + " x " + std::to_string(height));
    }
    // Set after the header is read, which fills in the file's own format; libpng then converts
    // whatever it finds to 8-bit RGBA.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        throw SourceError(file, 1, std::string("a damaged PNG file: ") + image.message);
    }
    std::vector<Image> out;
    const size_t rowBytes = size_t(width) * 4, stripBytes = rowBytes * size_t(frames);
    for (int32_t f = 0; f < frames; ++f) {
        Image frame(width, height);
        for (int32_t y = 0; y < height; ++y) {
            // With four frames 16 pixels wide, rowBytes is 64 and stripBytes 256, so row 3 of
            // frame 2 (counted from 0) starts at 3 * 256 + 2 * 64 = 896.
            std::copy_n(&pixels[size_t(y) * stripBytes + size_t(f) * rowBytes], rowBytes, &frame.rgba[size_t(y) * rowBytes]);
        }
        out.push_back(std::move(frame));
    }
    return out;
}

}  // namespace

ArtFiles::ArtFiles(std::string folder) : folder_(std::move(folder)) {}

std::vector<Image> ArtFiles::Frames(const std::string& path, int32_t width, int32_t height, int32_t frames,
                                    const ArtReference& from) {
    // A file asked for from outside may be a "from" file; the source it names may not.
    return Load(path, {width, height, frames}, from, true);
}

std::vector<Image> ArtFiles::Load(const std::string& path, const Size& size, const ArtReference& from, bool derivable) {
    // Tested before the folder is joined on, and for the path on a "from" line as well, since that
    // also comes through here.
    if (!IsArtPath(path)) throw SourceError(from.file, from.line, "art \"" + path + "\" is not a .txt or .png file under the art folder");
    const std::string file = folder_ + "/" + path;
    const std::string bytes = ReadFile(file, path, from);
    if (std::filesystem::path(path).extension() == ".png") return ReadPng(file, bytes, size.width, size.height, size.frames);
    return ReadText(file, bytes, size, derivable);
}

const std::map<std::string, uint32_t>& ArtFiles::Palette() {
    if (paletteRead_) return palette_;
    const std::string file = folder_ + "/palette.txt";
    // No art file names the palette, so a missing one is reported against palette.txt itself.
    const std::vector<std::string> lines = Lines(ReadFile(file, "palette.txt", {file, 1}));
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = int(i) + 1;
        if (IsBlankOrComment(lines[i])) continue;
        const std::vector<std::string> words = Words(lines[i]);
        uint32_t colour = 0;
        // Keeping '#' out of names lets ColourOf tell a name from a literal by the first
        // character.
        const bool named = std::all_of(words[0].begin(), words[0].end(), [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
        if (!named) throw SourceError(file, line, "a colour's name \"" + words[0] + "\" is not lower-case letters, digits and '_'");
        if (words.size() < 2 || !ParseColour(words[1], colour)) throw SourceError(file, line, "a line is a name and #RRGGBB or #RRGGBBAA");
        CheckRest(words, 2, file, line);
        if (!palette_.emplace(words[0], colour).second) throw SourceError(file, line, "a second colour named " + words[0]);
    }
    paletteRead_ = true;
    return palette_;
}

// Walks the lines with a little state: an open frame claims lines as rows until it is full, then
// keywords are tried, then palette entries. What can only be judged on the whole file, such as the
// frame count or a "flash" without its "from", is checked after the loop.
std::vector<Image> ArtFiles::ReadText(const std::string& file, const std::string& text, const Size& size, bool derivable) {
    const std::vector<std::string> lines = Lines(text);
    std::vector<Image> frames;
    std::map<char, uint32_t> marks;
    bool inPalette = false, paletteSeen = false;
    int frameLine = 0;       // of the frame whose rows are being read; 0 when none is
    int32_t rows = 0;        // read of that frame
    std::string source;      // of a derived file
    int sourceLine = 0, flashLine = 0;
    uint32_t flash = 0;
    double share = 0;
    // Does not return, and the code after each call relies on that, for instance when it reads
    // words[1] after a check of the word count.
    const auto fault = [&](int line, const std::string& message) { throw SourceError(file, line, message); };
    const std::string height = std::to_string(size.height);
    for (size_t i = 0; i < lines.size(); ++i) {
        const int line = int(i) + 1;
        // Hides the parameter of the same name: inside the loop, text is the current line.
        const std::string& text = lines[i];
        // Applies inside a frame too: blank lines do not count as rows, and a row starting with
        // '#' would be dropped as a comment, which is why '#' cannot be a palette character.
        if (IsBlankOrComment(text)) continue;
        const std::vector<std::string> words = Words(text);
        if (frameLine != 0 && rows < size.height) {
            if (IsKeyword(words[0])) fault(frameLine, "the frame has " + std::to_string(rows) + " rows, the sprite is " + height + " high");
            // Counts bytes, after Lines has cut trailing blanks, so empty pixels at the right edge
            // have to be written as '.'.
            if (int32_t(text.size()) != size.width) {
                fault(line, "the row is " + std::to_string(text.size()) + " pixels wide, the sprite is " + std::to_string(size.width));
            }
            for (int32_t x = 0; x < size.width; ++x) {
                if (text[size_t(x)] == '.') continue;
                const auto mark = marks.find(text[size_t(x)]);
                if (mark == marks.end()) fault(line, std::string("'") + text[size_t(x)] + "' is not in the file's palette");
                frames.back().Set(x, rows, mark->second);
            }
            ++rows;
            continue;
        }
        if (words[0] == "frame") {
            if (!source.empty()) fault(line, "a file drawn from another holds no frames of its own");
            if (int32_t(frames.size()) == size.frames) fault(line, "more frames than the sprite's " + std::to_string(size.frames));
            // The first frame ends the palette for good, since a later "palette" line is refused
            // once frames exist.
            inPalette = false;
            if (words.size() == 1) {
                frames.emplace_back(size.width, size.height);
                frameLine = line, rows = 0;
                continue;
            }
            int32_t repeat = 0;
            // Falls back to words[1] so that there is text to parse; the word count is tested just
            // below.
            const std::string& number = words.size() >= 3 ? words[2] : words[1];
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), repeat);
            if (words[1] != "=" || words.size() < 3 || error != std::errc() || end != number.data() + number.size()) {
                fault(line, "a frame starts with \"frame\" or repeats one with \"frame = N\"");
            }
            // N counts from 1 and reaches only frames already read: after three frames, 1 to 3 are
            // valid and "frame = 2" copies frames[1].
            if (repeat < 1 || repeat > int32_t(frames.size())) {
                fault(line, "frame = " + number + " repeats none of the " + std::to_string(frames.size()) + " frames before it");
            }
            CheckRest(words, 3, file, line);
            frames.push_back(frames[size_t(repeat) - 1]);
            // A repeat takes no rows, so a row after it is reported as unexpected and not as one
            // too many.
            frameLine = 0;
        } else if (words[0] == "palette") {
            if (paletteSeen || !frames.empty() || !source.empty()) fault(line, "one palette, before the frames, in a file drawn from no other");
            CheckRest(words, 1, file, line);
            inPalette = paletteSeen = true;
        } else if (words[0] == "from") {
            // Limits derivation to one step, so files cannot form a chain or lead back to
            // themselves.
            if (!derivable) fault(line, "the source of a \"from\" file holds frames of its own");
            if (paletteSeen || !frames.empty() || !source.empty()) fault(line, "a \"from\" file holds only its \"from\" and \"flash\" lines");
            if (words.size() < 2) fault(line, "\"from\" names an art file");
            CheckRest(words, 2, file, line);
            source = words[1], sourceLine = line;
        } else if (words[0] == "flash") {
            const std::string number = words.size() >= 3 ? words[2] : "";
            const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), share);
            // The word count comes first because it guards words[1]. Palette() is evaluated even
            // for a literal colour, so palette.txt has to be readable. The negated range test also
            // refuses "nan", which from_chars accepts.
            if (words.size() < 3 || !ColourOf(words[1], Palette(), flash) || error != std::errc() || end != number.data() + number.size() ||
                !(share >= 0 && share <= 1)) {
                fault(line, "a flash is \"flash COLOUR SHARE\": a colour and a share from 0 to 1");
            }
            CheckRest(words, 3, file, line);
            flashLine = line;
        } else if (inPalette) {
            uint32_t colour = 0;
            const char mark = words[0][0];
            if (words[0].size() != 1 || mark == '.' || mark == '#' || words.size() < 2) {
                fault(line, "a palette line is a character other than '.' and '#', then a colour");
            }
            if (!ColourOf(words[1], Palette(), colour)) fault(line, "\"" + words[1] + "\" is neither #RRGGBB, #RRGGBBAA nor a colour of palette.txt");
            CheckRest(words, 2, file, line);
            if (!marks.emplace(mark, colour).second) fault(line, std::string("a second colour for '") + mark + "'");
        } else {
            // frameLine stays set after a frame's last row, which is how a surplus row is told
            // from a stray line.
            fault(line, frameLine != 0 ? "the frame has more rows than the sprite's " + height : "unexpected \"" + text + "\"");
        }
    }
    // The check inside the loop needs a following keyword, so a last frame cut off by the end of
    // the file is caught here.
    if (frameLine != 0 && rows < size.height) fault(frameLine, "the frame has " + std::to_string(rows) + " rows, the sprite is " + height + " high");
    if (source.empty()) {
        if (flashLine != 0) fault(flashLine, "\"flash\" needs a \"from\" file");
        if (int32_t(frames.size()) != size.frames) {
            fault(int(lines.size()), "the file holds " + std::to_string(frames.size()) + " frames, the sprite " + std::to_string(size.frames));
        }
        return frames;
    }
    if (flashLine == 0) fault(sourceLine, "a \"from\" file needs a \"flash COLOUR SHARE\" line");
    // The iterator remains valid across the Load below: the palette has been read by now and is
    // not changed again.
    const auto ink = Palette().find("ink");
    if (ink == Palette().end()) fault(flashLine, "palette.txt names no ink, which a flash leaves alone");
    // The source must match this sprite's size and frame count, and if it is missing the fault
    // points at the "from" line.
    std::vector<Image> derived = Load(source, size, {file, sourceLine}, false);
    for (Image& frame : derived) {
        for (int32_t y = 0; y < frame.height; ++y) {
            for (int32_t x = 0; x < frame.width; ++x) {
                const uint32_t pixel = PixelAt(frame, x, y);
                // Fully transparent pixels stay as they are, so the flash does not fill the
                // background, and ink is recognised by its RGB alone, whatever its alpha.
                if (pixel >> 24 == 0 || (pixel & 0xffffff) == (ink->second & 0xffffff)) continue;
                // The flash colour takes on the pixel's alpha before mixing, so its own has no
                // effect: pixel 0x80ff0000 with flash 0xffffffff is mixed with 0x80ffffff.
                frame.Set(x, y, Mix(pixel, (flash & 0xffffff) | (pixel & 0xff000000), share));
            }
        }
    }
    return derived;
}

}  // namespace gamedata
