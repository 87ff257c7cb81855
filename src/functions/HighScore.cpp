/*
 * Keeps a table of names and scores in memory and stores it in one small binary file. The file
 * holds the magic bytes and its total size, then for each place a name length, the padded name and
 * the value, with numbers in little-endian order. HighScore_Add keeps scores from high to low and
 * sets the changed mark, without which HighScore_Save writes nothing.
 */
#include "functions/HighScore.h"

#include "data/files/LoadSave.h"
#include "runtime/containers/LittleEndian.h"
#include "runtime/memory/MemoryManager.h"

#include <cstring>
#include <vector>

namespace {

constexpr char kFileName[] = "hiscore.dat";
constexpr char kMagic[4] = {'H', 'I', 'S', 'C'};
constexpr char kNobody[] = "<nobody>";
// Longer names in a file are taken as damage.
constexpr uint32_t kLongestName = 256;
constexpr uint8_t kFiller = 0xF0;
constexpr size_t kHeaderSize = 8;

HighScoreEntry s_table[HIGHSCORE_PLACES] = {};
bool s_changed = false;

// The old name is freed first, so `bytes` must not point into it. `length` leaves out the
// terminator, and null `bytes` leaves the entry without a name.
void SetName(HighScoreEntry& entry, const char* bytes, size_t length) {
    MemoryManager_Free(entry.name);
    entry.name = nullptr;
    if (!bytes) return;
    entry.name = static_cast<char*>(MemoryManager_Alloc(length + 1, __FILE__, __LINE__, false));
    std::memcpy(entry.name, bytes, length);
    entry.name[length] = '\0';
}

void AppendU32(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
}

// Rounds up to a multiple of four: 5 gives 8, while 0 and 8 stay as they are.
size_t PaddedLength(size_t length) { return (length + 3) & ~size_t(3); }

}  // namespace

void HighScore_Clear() {
    for (HighScoreEntry& entry : s_table) {
        SetName(entry, kNobody, sizeof kNobody - 1);
        entry.value = 0;
    }
}

void HighScore_Load() {
    int size = 0;
    char* block = LoadSave_ReadSaveFile(kFileName, &size);
    const auto* bytes = reinterpret_cast<const uint8_t*>(block);
    const size_t fileSize = block && size > 0 ? size_t(size) : 0;
    // An absent file counts as size 0 and fails the first test, so null is never read.
    if (fileSize >= kHeaderSize && std::memcmp(bytes, kMagic, sizeof kMagic) == 0 &&
        LittleEndian_U32(bytes + 4) <= fileSize) {
        size_t at = kHeaderSize;
        for (HighScoreEntry& entry : s_table) {
            if (fileSize - at < 4) break;
            const uint32_t length = LittleEndian_U32(bytes + at);
            if (length > kLongestName) break;
            const size_t padded = PaddedLength(length);
            // A name of 5 bytes pads to 8, so 12 more bytes must follow its length. Stopping here
            // keeps the entries already read and leaves the later ones as they were.
            if (fileSize - at - 4 < padded + 4) break;
            SetName(entry, length > 0 ? reinterpret_cast<const char*>(bytes + at + 4) : nullptr, length);
            entry.value = int32_t(LittleEndian_U32(bytes + at + 4 + padded));
            at += 4 + padded + 4;
        }
    }
    MemoryManager_Free(block);
    s_changed = false;
}

// The whole file is built first and replaces the old one in one step: a failed write never leaves
// half a table behind.
void HighScore_Save() {
    if (!s_changed) return;
    s_changed = false;
    std::vector<uint8_t> bytes(kMagic, kMagic + sizeof kMagic);
    // Holds the place of the total size, which is filled in once all entries are appended.
    AppendU32(bytes, 0);
    for (const HighScoreEntry& entry : s_table) {
        const size_t length = entry.name ? std::strlen(entry.name) : 0;
        AppendU32(bytes, uint32_t(length));
        bytes.insert(bytes.end(), entry.name, entry.name + length);
        bytes.resize(bytes.size() + PaddedLength(length) - length, kFiller);
        AppendU32(bytes, entry.name ? uint32_t(entry.value) : 0);
    }
    const uint32_t total = uint32_t(bytes.size());
    for (int i = 0; i < 4; ++i) bytes[4 + i] = uint8_t(total >> (8 * i));
    LoadSave_WriteSaveFile(kFileName, bytes.data(), int(bytes.size()));
}

void HighScore_Add(const char* name, int32_t value) {
    // Equal scores keep the older entry ahead: adding 70 to 90, 70, 50 puts it third.
    int32_t place = 0;
    while (place < HIGHSCORE_PLACES && s_table[place].value >= value) ++place;
    if (place == HIGHSCORE_PLACES) return;
    // The last entry drops out, and its name must be freed before the shift overwrites the
    // pointer.
    MemoryManager_Free(s_table[HIGHSCORE_PLACES - 1].name);
    for (int32_t i = HIGHSCORE_PLACES - 1; i > place; --i) s_table[i] = s_table[i - 1];
    // The shift copied this entry's name pointer one place down, so it is set to null here;
    // otherwise SetName would free a name still in use.
    s_table[place] = {nullptr, value};
    // A null name is stored as empty text, because HighScore_Save writes 0 as the value of an
    // entry without a name.
    SetName(s_table[place], name ? name : "", name ? std::strlen(name) : 0);
    s_changed = true;
}

const HighScoreEntry* HighScore_Get(int32_t place) {
    // Places count from 1. The pointer leads into the live table, so later changes show through
    // it.
    return place >= 1 && place <= HIGHSCORE_PLACES ? &s_table[place - 1] : nullptr;
}
