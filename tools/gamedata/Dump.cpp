/*
 * Turns the bytes of a game data file into a text listing, with a line for each chunk and indented
 * lines for the parts of its records. DumpDataFile checks the outer header, walks the chunks in
 * file order and hands the body offset of each tag it knows to a function that appends to one
 * shared output string. Those functions read through View, which throws Damaged when an offset
 * leaves the file, so they return no errors themselves; DumpDataFile catches it and reports
 * failure. References in records are offsets from the file's start, but inside a shader blob they
 * count from the blob's start.
 */
#include "gamedata/Dump.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace gamedata {

namespace {

// Its own type lets DumpDataFile catch faults of the file alone; another exception, such as
// running out of memory, passes on to the caller.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the file with every offset checked against its size.
class View {
public:
    // Keeps a reference, not a copy, so the vector must outlive the View and keep its size while
    // the View is in use.
    explicit View(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    // Puts the word together from its last byte down, because the file is little-endian whatever
    // the host is: bytes 10 01 00 00 give 0x110, which is 272.
    uint32_t U32(uint32_t at) const {
        Need(at, 4);
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[size_t(at) + size_t(i)];
        return value;
    }
    // The same four bytes as a signed number, so ff ff ff ff reads as -1, a value that several
    // records use as a marker.
    int32_t I32(uint32_t at) const { return int32_t(U32(at)); }
    float F32(uint32_t at) const {
        const uint32_t bits = U32(at);
        float value = 0;
        // Copying the bits is the defined way to reinterpret them; a pointer cast would break the
        // aliasing rules.
        std::memcpy(&value, &bits, 4);
        return value;
    }
    // The result is signed, so a stored value above 32767 comes out negative; a caller that wants
    // the unsigned value must cast it back, as DumpFonts does.
    int16_t I16(uint32_t at) const {
        Need(at, 2);
        return int16_t(bytes_[at] | bytes_[size_t(at) + 1] << 8);
    }
    // A texture page image's format and size from its header, for every format the runner draws:
    // PNG, GIF, JPEG and the engine's own "qoif" and its bzip2-wrapped "qoz2".
    std::string ImageSize(uint32_t at, uint32_t size) const {
        // This covers the whole image, so the raw pointer reads below need comparing with size
        // alone and not with the end of the file.
        Need(at, size);
        const uint8_t* image = bytes_.data() + at;
        // The length is tested first, so memcmp never reads beyond a very short image.
        const auto starts = [&](const char* magic, uint32_t length) {
            return size >= length && std::memcmp(image, magic, length) == 0;
        };
        // Neither this nor little checks its position: the caller must already know that p + 1
        // lies inside the image.
        const auto big = [&](uint32_t p) { return uint32_t(image[p]) << 8 | image[p + 1]; };
        const auto little = [&](uint32_t p) { return uint32_t(image[p]) | uint32_t(image[p + 1]) << 8; };
        const auto shown = [](const char* format, uint32_t width, uint32_t height) {
            return std::string(format) + " " + std::to_string(width) + "x" + std::to_string(height);
        };
        if (starts("\x89PNG", 4)) {
            // Width and height are big-endian words at bytes 16 and 20, so the last byte read is
            // 23 and 24 bytes are enough.
            if (size < 24) throw Damaged("a PNG texture page image is too short for its header");
            return shown("png", big(16) << 16 | big(18), big(20) << 16 | big(22));
        }
        // The letters are in reverse because the engine stores its format name as a little-endian
        // word, so "qoif" lies in the file as "fioq". Width and height follow as two 16-bit
        // numbers at bytes 4 and 6.
        for (const char* magic : {"fioq", "2zoq"}) {
            if (!starts(magic, 4)) continue;
            if (size < 8) throw Damaged(std::string("a ") + magic + " texture page image is too short for its header");
            return shown(magic[0] == 'f' ? "qoif" : "qoz2", little(4), little(6));
        }
        // Four letters match both GIF87a and GIF89a; the size is the same in both, two
        // little-endian halves at bytes 6 and 8.
        if (starts("GIF8", 4)) {
            if (size < 10) throw Damaged("a GIF texture page image is too short for its header");
            return shown("gif", little(6), little(8));
        }
        if (starts("\xFF\xD8\xFF", 3)) {
            // Markers from the start of the image up to the frame header (SOF0-SOF15 but DHT, JPG
            // and DAC), each but the bare ones followed by its length.
            for (uint32_t p = 2; p + 4 <= size;) {
                // A segment has to begin with 0xFF. Anything else means the walk has lost its
                // place, so it ends in the throw below.
                if (image[p] != 0xFF) break;
                const uint8_t marker = image[p + 1];
                // A marker may be preceded by any number of 0xFF fill bytes, so the walk moves on
                // by one byte until the real marker code follows.
                if (marker == 0xFF) {
                    ++p;
                    continue;
                }
                // After the two marker bytes come a length of two bytes, one byte of precision,
                // then the height at p + 5 and the width at p + 7. The height comes first in the
                // file, hence the swapped order in the call, and the last byte read is p + 8.
                if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
                    if (p + 9 > size) break;
                    return shown("jpeg", big(p + 7), big(p + 5));
                }
                // Compressed scan data starts here, and a frame header has to come before it, so
                // there is no use in searching further.
                if (marker == 0xDA) break;
                // The stored length counts its own two bytes but not the marker's: a length of 16
                // moves p by 18. A bare marker moves it by 2, so each step goes forward even if
                // the length is 0.
                p += 2 + (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8) ? 0 : big(p + 2));
            }
            throw Damaged("a JPEG texture page image has no frame header");
        }
        throw Damaged("a texture page image is in no format the runner reads");
    }
    std::string Tag(uint32_t at) const {
        Need(at, 4);
        return std::string(reinterpret_cast<const char*>(&bytes_[at]), 4);
    }
    // Zero-terminated text without a length word.
    std::string CString(uint32_t at) const {
        std::string text;
        // The index has 64 bits so that it cannot wrap. Text with no terminator runs up to the end
        // of the file and throws there.
        for (uint64_t i = at;; ++i) {
            Need(i, 1);
            if (bytes_[i] == 0) return text;
            text += char(bytes_[i]);
        }
    }
    std::string Bytes(uint32_t at, uint32_t size) const {
        Need(at, size);
        return std::string(reinterpret_cast<const char*>(&bytes_[at]), size);
    }
    // A string reference points at the text; its length word sits just before it.
    std::string String(uint32_t at) const {
        // A reference of 0 stands for no text and gives an empty string, not an error.
        if (at == 0) return "";
        if (at < 4) throw Damaged("string reference before the file's start");
        const uint32_t length = U32(at - 4);
        // The extra byte is the terminator, which must fit in the file although its value isn't
        // looked at. For a text of 5 bytes at 100 the length is at 96 and bytes 100 to 105 must
        // exist. The sum is done in 64 bits so that a length of 0xffffffff doesn't become 0.
        Need(at, uint64_t(length) + 1);
        return std::string(reinterpret_cast<const char*>(&bytes_[at]), length);
    }
    // A count followed by that many words must fit in the bytes that follow.
    uint32_t Count(uint32_t at, uint32_t stride) const {
        const uint32_t count = U32(at);
        // Refuses a damaged count before a caller loops over it. With a stride of 0 just the count
        // word itself is checked, and the caller must check what follows.
        Need(at + 4ull, uint64_t(count) * stride);
        return count;
    }
    // Calls each(i, offset) for the offsets of a list {count; count offsets}.
    template <typename Each>
    void ForEachOffset(uint32_t at, Each each) const {
        const uint32_t count = Count(at, 4);
        // For a list at 100 with a count of 3, the offsets come from 104, 108 and 112. They are
        // passed on as they are, 0 included.
        for (uint32_t i = 0; i < count; ++i) each(i, U32(at + 4 + 4 * i));
    }
    // The same passing over empty slots (offset 0), which asset lists keep for deleted assets.
    template <typename Each>
    void ForEachRecord(uint32_t at, Each each) const {
        // The index still counts the empty slots, so the numbers printed are the asset's position
        // in the list and match references from other records.
        ForEachOffset(at, [&](uint32_t i, uint32_t record) {
            if (record != 0) each(i, record);
        });
    }

private:
    void Need(uint64_t at, uint64_t size) const {
        // The arguments have 64 bits so that this sum cannot wrap: even the largest count times
        // the largest stride that Count can pass leaves room for the offset. The message names
        // where the read begins, which may itself lie inside the file.
        if (at + size > bytes_.size()) throw Damaged("offset " + std::to_string(at) + " is past the end of the file");
    }
    const std::vector<uint8_t>& bytes_;
};

void Line(std::string& out, const std::string& text) { out += text + "\n"; }

void DumpObjects(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t record) {
        Line(out, "object " + std::to_string(i) + " " + v.String(v.U32(record)) + " parent " +
                      std::to_string(v.I32(record + 28)) + " sprite " + std::to_string(v.I32(record + 4)) +
                      " depth " + std::to_string(v.I32(record + 20)));
        // The physics block (format 9 and later) holds its point count at byte 68 of the record and
        // the points after the three words that follow it.
        const uint32_t points = v.Count(record + 68, 0);
        // 84 is the count's own offset of 68, plus its 4 bytes and the 12 of the three words. Each
        // point takes 8 bytes, so with 4 points the event lists begin at record + 116.
        const uint64_t lists = uint64_t(record) + 84 + 8ull * points;
        if (lists > UINT32_MAX) throw Damaged("object " + std::to_string(i) + " has too many physics points");
        // The lists are nested: the outer position is printed before the colon and the entry's
        // first word after it. An empty inner list prints nothing, but its position still counts.
        v.ForEachOffset(uint32_t(lists), [&](uint32_t t, uint32_t list) {
            v.ForEachOffset(list, [&](uint32_t, uint32_t entry) {
                // Follows a single reference from the entry, the one at entry + 8, to the record
                // that holds the code index.
                const uint32_t action = v.U32(entry + 8);
                Line(out, "  event " + std::to_string(t) + ":" + std::to_string(v.I32(entry)) + " code " +
                              std::to_string(v.I32(action + 32)));
            });
        });
    });
}

// Where a page entry draws from: "x,y WxH page p".
std::string Entry(const View& v, uint32_t at) {
    // Offset 0 means that there is no entry; reading on would show the file's own header as a
    // position and size.
    if (at == 0) return "none";
    return std::to_string(v.I16(at)) + "," + std::to_string(v.I16(at + 2)) + " " + std::to_string(v.I16(at + 4)) + "x" +
           std::to_string(v.I16(at + 6)) + " page " + std::to_string(v.I16(at + 20));
}

void DumpSprites(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t r) {
        const int32_t width = v.I32(r + 4), height = v.I32(r + 8);
        // The bounding box is printed in the order of the words at 12, 24, 16 and 20, which is not
        // their order in the record.
        Line(out, "sprite " + std::to_string(i) + " " + v.String(v.U32(r)) + " " + std::to_string(width) + "x" +
                      std::to_string(height) + " origin " + std::to_string(v.I32(r + 48)) + "," + std::to_string(v.I32(r + 52)) +
                      " bbox " + std::to_string(v.I32(r + 12)) + "," + std::to_string(v.I32(r + 24)) + "," +
                      std::to_string(v.I32(r + 16)) + "," + std::to_string(v.I32(r + 20)) + " collision " +
                      std::to_string(v.I32(r + 44)));
        // Extended records of version-2 games: the frame count follows the version's fields.
        uint32_t list = r + 56;
        // In a plain record this word is the frame count. A -1 here can't be a count, so it marks
        // the extended layout.
        if (v.I32(r + 56) == -1) {
            const int32_t version = v.I32(r + 60);
            if (version < 1 || version > 3) throw Damaged("sprite " + std::to_string(i) + " has record version " + std::to_string(version));
            // Another kind of sprite data follows here, not a frame list, so the sprite gets its
            // first line and no frames.
            if (v.I32(r + 64) != 0) return;
            // Each version adds one word ahead of the list: it begins at r + 76 for version 1, r +
            // 80 for 2 and r + 84 for 3.
            list = r + 72 + 4 * uint32_t(version);
        }
        const uint32_t frames = v.Count(list, 4);
        for (uint32_t f = 0; f < frames; ++f) Line(out, "  frame " + std::to_string(f) + " " + Entry(v, v.U32(list + 4 + 4 * f)));
        const uint64_t masksAt = uint64_t(list) + 4 + 4ull * frames;
        if (masksAt > UINT32_MAX) throw Damaged("sprite " + std::to_string(i) + " has too many frames");
        // A mask has one bit per pixel and its rows are padded to whole bytes: 17x10 takes 3 * 10
        // = 30 bytes. Negative sizes are raised to 0 first, since they would turn into huge
        // unsigned numbers.
        const uint64_t maskBytes = uint64_t((std::max(width, 0) + 7) / 8) * uint64_t(std::max(height, 0));
        // Count takes a stride of 32 bits. Clamping keeps an oversized mask too big for the file,
        // where a plain cast could cut it down to a small number that passes.
        const uint32_t masks = v.Count(uint32_t(masksAt), uint32_t(std::min<uint64_t>(maskBytes, UINT32_MAX)));
        if (masks > 0) Line(out, "  masks " + std::to_string(masks));
    });
}

void DumpTileSets(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t r) {
        Line(out, "tileset " + std::to_string(i) + " " + v.String(v.U32(r)) + " tiles " + std::to_string(v.I32(r + 48)) +
                      " of " + std::to_string(v.I32(r + 24)) + "x" + std::to_string(v.I32(r + 28)) + ", " +
                      std::to_string(v.I32(r + 40)) + " to a row, image " + Entry(v, v.U32(r + 16)));
    });
}

void DumpTexturePages(const View& v, uint32_t at, std::string& out) {
    // Empty slots are not passed over here, unlike in the asset lists: each offset in this list is
    // read as a page record.
    v.ForEachOffset(at, [&](uint32_t i, uint32_t r) {
        const uint32_t size = v.U32(r + 8), image = v.U32(r + 24);
        // An image reference of 0 means that the picture is not in this file, so its header must
        // not be read.
        Line(out, "page " + std::to_string(i) + " " + (image ? v.ImageSize(image, size) : std::string("external")) + " " +
                      std::to_string(size) + " bytes");
    });
}

void DumpEmbeddedImages(const View& v, uint32_t at, std::string& out) {
    // The count is the second word of the chunk. After it come pairs of name and page entry
    // references, stored in place and not behind offsets, hence the stride of 8.
    const uint32_t count = v.Count(at + 4, 8);
    for (uint32_t i = 0; i < count; ++i) {
        Line(out, "embedded " + v.String(v.U32(at + 8 + 8 * i)) + " " + Entry(v, v.U32(at + 12 + 8 * i)));
    }
}

void DumpSounds(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t r) {
        const float gain = v.F32(r + 20);
        // The gain is a fraction, shown as the nearest whole percent: 0.5 gives 50%.
        Line(out, "sound " + std::to_string(i) + " " + v.String(v.U32(r)) + " kind " + std::to_string(v.I32(r + 4)) + " file " +
                      v.String(v.U32(r + 12)) + " volume " + std::to_string(int(std::lround(gain * 100))) + "% audio " +
                      std::to_string(v.I32(r + 32)));
    });
}

// Each entry: its size and, for WAV data, the format's channels, rate and bits.
void DumpAudio(const View& v, uint32_t at, std::string& out) {
    v.ForEachOffset(at, [&](uint32_t i, uint32_t e) {
        const uint32_t size = v.Count(e, 1);
        std::string line = "audio " + std::to_string(i) + " " + std::to_string(size) + " bytes";
        // The sound's bytes start after the size word, so its byte n is at e + 4 + n: channels at
        // 22, rate at 24 and bits at 34. This relies on the format block coming straight after
        // "WAVE". The masks drop the neighbouring 16-bit field that U32 reads along with the
        // wanted one.
        if (size >= 44 && v.Tag(e + 4) == "RIFF" && v.Tag(e + 12) == "WAVE") {
            line += " wav " + std::to_string(v.U32(e + 26) & 0xffff) + " channel " + std::to_string(v.U32(e + 28)) + " Hz " +
                    std::to_string(v.U32(e + 38) & 0xffff) + " bit";
        }
        Line(out, line);
    });
}

void DumpExtensions(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t, uint32_t p) {
        Line(out, "extension " + v.String(v.U32(p + 4)) + " version " + v.String(v.U32(p + 8)));
        // The file list is reached through a reference in the extension's record, while the
        // function list of each file begins inside the file's own record at r + 16.
        v.ForEachOffset(v.U32(p + 16), [&](uint32_t, uint32_t r) {
            Line(out, "  file " + v.String(v.U32(r)) + " init " + v.String(v.U32(r + 8)) + " final " + v.String(v.U32(r + 4)));
            v.ForEachOffset(r + 16, [&](uint32_t, uint32_t fn) {
                std::string line = "  function " + v.String(v.U32(fn)) + " id " + std::to_string(v.I32(fn + 4)) + " result " +
                                   std::to_string(v.I32(fn + 12)) + " external " + v.String(v.U32(fn + 16)) + " arguments";
                // Must be tested before Count, which would read -1 as 4294967295 arguments and
                // throw.
                if (v.I32(fn + 20) == -1) {
                    line += " any";
                } else {
                    for (uint32_t a = 0, args = v.Count(fn + 20, 4); a < args; ++a) line += " " + std::to_string(v.I32(fn + 24 + 4 * a));
                }
                Line(out, line);
            });
        });
        v.ForEachOffset(v.U32(p + 20), [&](uint32_t, uint32_t r) {
            Line(out, "  option " + v.String(v.U32(r)) + " type " + std::to_string(v.I32(r + 8)) + " value " + v.String(v.U32(r + 4)));
        });
    });
}

void DumpFonts(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t r) {
        const uint32_t glyphs = v.Count(r + 56, 4);
        uint32_t pairs = 0;
        // The 16-bit number at byte 14 of a glyph is its count of kerning pairs. I16 is signed, so
        // the cast to uint16_t keeps a count of 40000 from being added as a negative number.
        for (uint32_t g = 0; g < glyphs; ++g) pairs += uint32_t(uint16_t(v.I16(v.U32(r + 60 + 4 * g) + 14)));
        const uint32_t range = v.U32(r + 20);
        // The size may be stored as a negative number, so its magnitude is shown: -12 prints as
        // 12. The first character is the low half of the word at r + 20, and the last has a whole
        // word to itself.
        Line(out, "font " + std::to_string(i) + " " + v.String(v.U32(r)) + " \"" + v.String(v.U32(r + 4)) + "\" size " +
                      std::to_string(int(std::lround(std::abs(double(v.F32(r + 8)))))) + (v.I32(r + 12) ? " bold" : "") + " chars " +
                      std::to_string(range & 0xffff) + "-" + std::to_string(v.I32(r + 24)) + " line " +
                      std::to_string(v.I32(r + 52)) + " ascender " + std::to_string(v.I32(r + 44)) + " glyphs " +
                      std::to_string(glyphs) + " kerning " + std::to_string(pairs) + " image " + Entry(v, v.U32(r + 28)));
    });
}

// A stage's reflection blob: its buffers, uniforms, samplers and inputs, and the code's first line.
void DumpShaderStage(const View& v, const char* stage, uint32_t blob, std::string& out) {
    if (blob == 0) {
        Line(out, std::string("  ") + stage + " none");
        return;
    }
    // Turns an offset within the blob into one within the file. It guards just against the sum
    // wrapping to a low offset; View still checks the result against the file's size.
    auto at = [&](uint32_t relative) {
        if (uint64_t(blob) + relative > UINT32_MAX) throw Damaged("a shader blob runs past the end of the file");
        return blob + relative;
    };
    // The first word of an entry refers to its name, relative to the blob; 0 means unnamed and
    // must not be followed, as it would point at the blob itself.
    auto name = [&](uint32_t entry) { return v.U32(entry) ? v.CString(at(v.U32(entry))) : std::string(); };
    std::string line = std::string("  ") + stage;
    const uint32_t buffers = v.U32(at(4)), uniforms = v.U32(at(8)), samplers = v.U32(at(12)), inputs = v.U32(at(20));
    // The four counts in the blob aren't checked against the file, so each loop has a cap that
    // keeps a damaged count from filling the line. Entries beyond the cap are left out without
    // notice.
    for (uint32_t i = 0; i < buffers && i < 64; ++i) {
        const uint32_t e = at(v.U32(at(28)) + 20 * i);
        line += " buffer " + name(e) + " b" + std::to_string(v.U32(e + 4)) + " " + std::to_string(v.U32(e + 16)) + " bytes;";
    }
    for (uint32_t i = 0; i < uniforms && i < 256; ++i) {
        const uint32_t e = at(v.U32(at(32)) + 32 * i);
        line += " uniform " + name(e) + " " + std::to_string(v.U32(e + 4)) + "+" + std::to_string(v.U32(e + 8)) + " " +
                std::to_string(v.U32(e + 12)) + " bytes type " + std::to_string(v.U32(e + 16)) + " " +
                std::to_string(v.U32(e + 20)) + "x" + std::to_string(v.U32(e + 24)) + " [" + std::to_string(v.U32(e + 28)) + "];";
    }
    for (uint32_t i = 0; i < samplers && i < 64; ++i) {
        const uint32_t e = at(v.U32(at(36)) + 12 * i);
        line += " sampler " + name(e) + " t" + std::to_string(v.U32(e + 4)) + ";";
    }
    for (uint32_t i = 0; i < inputs && i < 64; ++i) {
        const uint32_t e = at(v.U32(at(44)) + 20 * i);
        // Name and index are joined without a space, so TEXCOORD with index 1 reads as TEXCOORD1,
        // the way shader source writes it.
        line += " input " + name(e) + std::to_string(v.U32(e + 4)) + ";";
    }
    Line(out, line);
    const uint32_t code = at(v.U32(at(48))), size = v.U32(at(24));
    std::string text = v.Bytes(code, size);
    // Without a line break find returns npos, and substr then gives the whole text.
    Line(out, "    code " + std::to_string(size) + " bytes: " + text.substr(0, text.find('\n')));
}

void DumpShaders(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t r) {
        // The top bit is a flag beside the type and is masked off.
        std::string line = "shader " + std::to_string(i) + " " + v.String(v.U32(r)) + " type " + std::to_string(v.U32(r + 4) & 0x7fffffff) +
                           " attributes";
        for (uint32_t a = 0, n = v.Count(r + 40, 4); a < n; ++a) line += " " + v.String(v.U32(r + 44 + 4 * a));
        Line(out, line);
        DumpShaderStage(v, "vertex", v.U32(r + 32), out);
        DumpShaderStage(v, "pixel", v.U32(r + 36), out);
    });
}

void DumpLayers(const View& v, uint32_t at, std::string& out) {
    v.ForEachOffset(at, [&](uint32_t, uint32_t l) {
        const int32_t type = v.I32(l + 8);
        std::string line = "  layer " + v.String(v.U32(l)) + " id " + std::to_string(v.I32(l + 4)) + " depth " +
                           std::to_string(v.I32(l + 12));
        // What a layer holds comes after its properties, 12 bytes each: with 2 of them the fields
        // begin at l + 72. Their meaning depends on the type.
        const uint64_t fields = uint64_t(l) + 48 + 12ull * v.Count(l + 44, 12);
        if (fields > UINT32_MAX) throw Damaged("layer with too many properties");
        const uint32_t f = uint32_t(fields);
        if (type == 2) {
            const uint32_t n = v.Count(f, 4);
            line += " instances";
            for (uint32_t k = 0; k < n; ++k) line += " " + std::to_string(v.I32(f + 4 + 4 * k));
        } else if (type == 4) {
            const int32_t wide = v.I32(f + 4), high = v.I32(f + 8);
            if (wide < 0 || high < 0) throw Damaged("a tile layer of negative size");
            const uint64_t cells = uint64_t(wide) * uint64_t(high);
            // Both sides are no more than 2^31 - 1, so the product times 4 still fits in 64 bits.
            // This test keeps the 32-bit offset in the loop from wrapping round to the start of
            // the file.
            if (uint64_t(f) + 12 + 4 * cells > UINT32_MAX) throw Damaged("a tile layer past the end of the file");
            uint32_t filled = 0;
            // Each read is checked, so a damaged size stops at the end of the file.
            for (uint64_t c = 0; c < cells; ++c) filled += v.U32(uint32_t(f + 12 + 4 * c)) != 0;
            line += " tiles set " + std::to_string(v.I32(f)) + " " + std::to_string(wide) + "x" + std::to_string(high) +
                    " filled " + std::to_string(filled);
        } else {
            line += " type " + std::to_string(type);
        }
        Line(out, line);
    });
}

void DumpRooms(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t record) {
        std::string line = "room " + std::to_string(i) + " " + v.String(v.U32(record)) + " " +
                           std::to_string(v.I32(record + 8)) + "x" + std::to_string(v.I32(record + 12)) + " speed " +
                           std::to_string(v.I32(record + 16));
        // A negative index means that the room has no creation code; the same holds for the two
        // code indexes of an instance below.
        if (v.I32(record + 32) >= 0) line += " create " + std::to_string(v.I32(record + 32));
        Line(out, line);
        v.ForEachOffset(v.U32(record + 48), [&](uint32_t, uint32_t in) {
            std::string line = "  instance " + std::to_string(v.I32(in + 12)) + " object " + std::to_string(v.I32(in + 8)) +
                               " at " + std::to_string(v.I32(in)) + "," + std::to_string(v.I32(in + 4));
            if (v.I32(in + 16) >= 0) line += " create " + std::to_string(v.I32(in + 16));
            if (v.I32(in + 44) >= 0) line += " precreate " + std::to_string(v.I32(in + 44));
            // The scale is shown when either factor differs from 1, and rounded to whole numbers,
            // so 1.25 appears as 1.
            if (v.F32(in + 20) != 1 || v.F32(in + 24) != 1) {
                line += " scale " + std::to_string(std::lround(v.F32(in + 20))) + "," + std::to_string(std::lround(v.F32(in + 24)));
            }
            Line(out, line);
        });
        const uint32_t tiles = v.U32(record + 52);
        // The tiles are counted but not visited; the check covers their list of offsets and not
        // the records behind it.
        const uint32_t t = v.Count(tiles, 4);
        if (t > 0) Line(out, "  tiles " + std::to_string(t));
        // Rooms with layers say so in the upper half of their flags.
        if (v.U32(record + 36) >> 16 >= 2) DumpLayers(v, v.U32(record + 88), out);
    });
}

void DumpWords(const View& v, const std::string& tag, uint32_t at, std::string& out) {
    const uint32_t count = v.Count(at, 4);
    std::string line = tag;
    for (uint32_t i = 0; i < count; ++i) line += " " + std::to_string(v.I32(at + 4 + 4 * i));
    Line(out, line);
}

void DumpScripts(const View& v, uint32_t at, std::string& out) {
    v.ForEachRecord(at, [&](uint32_t i, uint32_t record) {
        // The top bit marks a constructor and the other 31 hold the code index: 0x80000005 prints
        // as code 5 constructor.
        const uint32_t code = v.U32(record + 4);
        Line(out, "script " + std::to_string(i) + " " + v.String(v.U32(record)) + " code " +
                      std::to_string(code & 0x7fffffffu) + (code & 0x80000000u ? " constructor" : ""));
    });
}

}  // namespace

// Appends to out without clearing it. On a fault the lines written so far stay there, so the
// listing shows how far the reading got; error is set in that case alone.
bool DumpDataFile(const std::vector<uint8_t>& bytes, std::string& out, std::string& error) {
    try {
        const View v(bytes);
        // The size in the header leaves out the 8 bytes of tag and size: a file of 108 bytes must
        // say 100. A file too short for the header throws from View's own checks.
        if (v.Tag(0) != "FORM" || uint64_t(v.U32(4)) + 8 != bytes.size()) throw Damaged("not a FORM file of its own size");
        for (uint32_t at = 8; at < bytes.size();) {
            const std::string tag = v.Tag(at);
            const uint32_t size = v.U32(at + 4);
            const uint32_t body = at + 8;
            // Done before the body is read, and it also keeps the next position within the file.
            // Every chunk moves on by at least its 8 header bytes, so the walk ends even with
            // empty chunks.
            if (uint64_t(body) + size > bytes.size()) throw Damaged("chunk " + tag + " runs past the end of the file");
            Line(out, "chunk " + tag + " " + std::to_string(size));
            if (tag == "GEN8") {
                Line(out, "game " + v.String(v.U32(body + 40)) + " window " + std::to_string(v.I32(body + 60)) + "x" +
                              std::to_string(v.I32(body + 64)));
            } else if (tag == "SCPT") {
                DumpScripts(v, body, out);
            } else if (tag == "GLOB") {
                DumpWords(v, "global scripts", body, out);
            } else if (tag == "OBJT") {
                DumpObjects(v, body, out);
            } else if (tag == "ROOM") {
                DumpRooms(v, body, out);
            } else if (tag == "SPRT") {
                DumpSprites(v, body, out);
            } else if (tag == "BGND") {
                DumpTileSets(v, body, out);
            } else if (tag == "TPAG") {
                // Just the number of entries is given here; each is shown in full by the sprite,
                // tile set, font or embedded image that refers to it.
                Line(out, "page entries " + std::to_string(v.Count(body, 4)));
            } else if (tag == "TXTR") {
                DumpTexturePages(v, body, out);
            } else if (tag == "SOND") {
                DumpSounds(v, body, out);
            } else if (tag == "AUDO") {
                DumpAudio(v, body, out);
            } else if (tag == "EXTN") {
                DumpExtensions(v, body, out);
            } else if (tag == "FONT") {
                DumpFonts(v, body, out);
            } else if (tag == "SHDR") {
                DumpShaders(v, body, out);
            } else if (tag == "EMBI") {
                DumpEmbeddedImages(v, body, out);
            }
            // The next chunk begins straight after this body, so any padding has to be counted in
            // the chunk's size. Chunks with a tag not listed above are passed over with just their
            // first line.
            at = body + size;
        }
        return true;
    } catch (const Damaged& damaged) {
        error = damaged.what();
        return false;
    }
}

}  // namespace gamedata
