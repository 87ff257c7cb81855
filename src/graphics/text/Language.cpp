/*
 * Builds the language tables from a data file chunk and publishes them through g_Language, whose
 * pointers lead into the vectors here.
 */
#include "graphics/text/Language.h"

#include "runtime/containers/GameDataView.h"

#include <cstddef>
#include <vector>

LanguageState g_Language;

namespace {

// The tables' storage; g_Language points into it.
std::vector<const char*> g_EntryNames;
std::vector<const char*> g_Texts;
std::vector<LanguageTable> g_Languages;

}  // namespace

// Vectors and g_Language are cleared together so that no pointer outlives its storage.
void Language_Free() {
    g_EntryNames.clear();
    g_Texts.clear();
    g_Languages.clear();
    g_Language = LanguageState{};
}

bool Language_Load(GameDataChunk& chunk) {
    Language_Free();
    const int32_t languages = chunk.I32(4), entries = chunk.I32(8);
    // Empty tables are not an error; g_Language keeps its defaults.
    if (languages <= 0 || entries <= 0) return !chunk.file->Failed();
    // Every word the tables read must lie in the chunk before anything is allocated for them.
    const uint64_t words = uint64_t(entries) + uint64_t(languages) * (uint64_t(entries) + 2);
    // Two languages with 3 entries need 3 + 2 * (3 + 2) = 13 words, or 52 bytes from offset 12.
    if (!chunk.Require(12, words * 4)) return false;
    GameDataView& file = *chunk.file;
    g_EntryNames.resize(size_t(entries));
    for (int32_t e = 0; e < entries; ++e) g_EntryNames[size_t(e)] = file.String(chunk.U32(12 + uint64_t(e) * 4));
    g_Texts.resize(size_t(languages) * size_t(entries));
    g_Languages.resize(size_t(languages));
    uint64_t at = 12 + uint64_t(entries) * 4;
    for (int32_t l = 0; l < languages; ++l) {
        LanguageTable& table = g_Languages[size_t(l)];
        table.name = file.String(chunk.U32(at));
        table.second = file.String(chunk.U32(at + 4));
        // A slice of the shared array, which must not be resized afterwards.
        table.texts = g_Texts.data() + size_t(l) * size_t(entries);
        for (int32_t e = 0; e < entries; ++e) table.texts[e] = file.String(chunk.U32(at + 8 + uint64_t(e) * 4));
        at += (uint64_t(entries) + 2) * 4;
    }
    // Failed reads are caught once here, before g_Language is filled in.
    if (file.Failed()) {
        Language_Free();
        return false;
    }
    g_Language = {languages, entries, g_EntryNames.data(), g_Languages.data(), 0};
    return true;
}
