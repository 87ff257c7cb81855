#include "gamedata/Dump.h"

#include <cstring>
#include <stdexcept>

namespace gamedata {

namespace {

struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Reads the file with every offset checked against its size.
class View {
public:
    explicit View(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}

    uint32_t U32(uint32_t at) const {
        Need(at, 4);
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i) value = (value << 8) | bytes_[size_t(at) + size_t(i)];
        return value;
    }
    int32_t I32(uint32_t at) const { return int32_t(U32(at)); }
    std::string Tag(uint32_t at) const {
        Need(at, 4);
        return std::string(reinterpret_cast<const char*>(&bytes_[at]), 4);
    }
    // A string reference points at the text; its length word sits just before it.
    std::string String(uint32_t at) const {
        if (at == 0) return "";
        if (at < 4) throw Damaged("string reference before the file's start");
        const uint32_t length = U32(at - 4);
        Need(at, uint64_t(length) + 1);
        return std::string(reinterpret_cast<const char*>(&bytes_[at]), length);
    }
    // A count followed by that many words must fit in the bytes that follow.
    uint32_t Count(uint32_t at, uint32_t stride) const {
        const uint32_t count = U32(at);
        Need(at + 4ull, uint64_t(count) * stride);
        return count;
    }

private:
    void Need(uint64_t at, uint64_t size) const {
        if (at + size > bytes_.size()) throw Damaged("offset " + std::to_string(at) + " is past the end of the file");
    }
    const std::vector<uint8_t>& bytes_;
};

void Line(std::string& out, const std::string& text) { out += text + "\n"; }

void DumpObjects(const View& v, uint32_t at, std::string& out) {
    const uint32_t count = v.Count(at, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = v.U32(at + 4 + 4 * i);
        if (record == 0) continue;
        Line(out, "object " + std::to_string(i) + " " + v.String(v.U32(record)) + " parent " +
                      std::to_string(v.I32(record + 28)) + " sprite " + std::to_string(v.I32(record + 4)) +
                      " depth " + std::to_string(v.I32(record + 20)));
        // The physics block (format 9 and later) holds its point count at byte 68 of the record and
        // the points after the three words that follow it.
        const uint32_t points = v.Count(record + 68, 0);
        const uint64_t lists = uint64_t(record) + 84 + 8ull * points;
        if (lists > UINT32_MAX) throw Damaged("object " + std::to_string(i) + " has too many physics points");
        const uint32_t types = v.Count(uint32_t(lists), 4);
        for (uint32_t t = 0; t < types; ++t) {
            const uint32_t list = v.U32(uint32_t(lists) + 4 + 4 * t);
            const uint32_t entries = v.Count(list, 4);
            for (uint32_t e = 0; e < entries; ++e) {
                const uint32_t entry = v.U32(list + 4 + 4 * e);
                const uint32_t action = v.U32(entry + 8);
                Line(out, "  event " + std::to_string(t) + ":" + std::to_string(v.I32(entry)) + " code " +
                              std::to_string(v.I32(action + 32)));
            }
        }
    }
}

void DumpRooms(const View& v, uint32_t at, std::string& out) {
    const uint32_t count = v.Count(at, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = v.U32(at + 4 + 4 * i);
        if (record == 0) continue;
        Line(out, "room " + std::to_string(i) + " " + v.String(v.U32(record)) + " " + std::to_string(v.I32(record + 8)) +
                      "x" + std::to_string(v.I32(record + 12)) + " speed " + std::to_string(v.I32(record + 16)));
        const uint32_t instances = v.U32(record + 48);
        const uint32_t n = v.Count(instances, 4);
        for (uint32_t k = 0; k < n; ++k) {
            const uint32_t in = v.U32(instances + 4 + 4 * k);
            std::string line = "  instance " + std::to_string(v.I32(in + 12)) + " object " + std::to_string(v.I32(in + 8)) +
                               " at " + std::to_string(v.I32(in)) + "," + std::to_string(v.I32(in + 4));
            if (v.I32(in + 16) >= 0) line += " create " + std::to_string(v.I32(in + 16));
            if (v.I32(in + 44) >= 0) line += " precreate " + std::to_string(v.I32(in + 44));
            Line(out, line);
        }
        const uint32_t tiles = v.U32(record + 52);
        const uint32_t t = v.Count(tiles, 4);
        if (t > 0) Line(out, "  tiles " + std::to_string(t));
    }
}

void DumpWords(const View& v, const std::string& tag, uint32_t at, std::string& out) {
    const uint32_t count = v.Count(at, 4);
    std::string line = tag;
    for (uint32_t i = 0; i < count; ++i) line += " " + std::to_string(v.I32(at + 4 + 4 * i));
    Line(out, line);
}

void DumpScripts(const View& v, uint32_t at, std::string& out) {
    const uint32_t count = v.Count(at, 4);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t record = v.U32(at + 4 + 4 * i);
        if (record != 0) Line(out, "script " + std::to_string(i) + " " + v.String(v.U32(record)) + " code " + std::to_string(v.I32(record + 4)));
    }
}

}  // namespace

bool DumpDataFile(const std::vector<uint8_t>& bytes, std::string& out, std::string& error) {
    try {
        const View v(bytes);
        if (v.Tag(0) != "FORM" || uint64_t(v.U32(4)) + 8 != bytes.size()) throw Damaged("not a FORM file of its own size");
        for (uint32_t at = 8; at < bytes.size();) {
            const std::string tag = v.Tag(at);
            const uint32_t size = v.U32(at + 4);
            const uint32_t body = at + 8;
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
            }
            at = body + size;
        }
        return true;
    } catch (const Damaged& damaged) {
        error = damaged.what();
        return false;
    }
}

}  // namespace gamedata
