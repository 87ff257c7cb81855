/*
 * Checks how the variable and function chunks of a data image are resolved into ids, by building
 * small images in memory and resolving them in place. ImageBuilder collects names, instructions
 * and chunk words between guard bytes; VariableImage and FunctionImage use it to lay out one good
 * chunk each and keep the offsets that the tests later read or spoil. Resolving writes ids over
 * the chained distances in the builder's own bytes, so At() sees the patched words afterwards. The
 * name tables, builtins and locals are process-wide, so the fixture registers what is needed
 * before each test and clears it after.
 */
#include "runtime/code/ReferenceChains.h"

#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/BuiltinVariables.h"
#include "runtime/code/CodeLocalsTable.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/code/VariableNames.h"

#include "runtime/GameRestart.h"
#include "runtime/ReportCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Guard bytes on both sides of the image: a write outside it would change them.
constexpr size_t kGuard = 32;
// Not zero, so that stray zero bytes show up and a name running off the end finds no terminator in
// the guard.
constexpr uint8_t kGuardByte = 0xCC;
// Bits of a variable reference that the id must not touch.
constexpr uint32_t kHighBits = 0xA0000000u;

// A data image built by hand, with offsets counted from its first byte.
class ImageBuilder {
public:
    // The eight header bytes also put the first text at offset 8, so no name has offset 0, which
    // the variable records use to end their list.
    ImageBuilder() : bytes_(kGuard, kGuardByte) { Words(2); }  // room for a file header

    // Counts one guard until Image() has appended the second, so the result does not change across
    // that call: 32 + 152 bytes give 152 before it, and 32 + 152 + 32 give 152 after it.
    uint32_t Size() const { return uint32_t(bytes_.size() - (guarded_ ? 2 : 1) * kGuard); }

    // Copies the text with its terminator and pads to a whole word: "alpha" as the first text
    // takes 6 bytes, from offset 8 to 14, and the padding moves the next item to 16.
    uint32_t Text(const char* text) {
        const uint32_t at = Size();
        bytes_.insert(bytes_.end(), text, text + std::strlen(text) + 1);
        Align();
        return at;
    }

    // Appends zero words; returns the offset of the first.
    uint32_t Words(int count) {
        const uint32_t at = Size();
        bytes_.insert(bytes_.end(), size_t(count) * 4, 0);
        return at;
    }

    uint32_t Word(uint32_t word) {
        const uint32_t at = Words(1);
        Put(at, word);
        return at;
    }

    // Offsets are image offsets, so the opening guard is added here. The caller keeps the word
    // within the bytes appended so far.
    void Put(uint32_t offset, uint32_t word) { std::memcpy(&bytes_[kGuard + offset], &word, 4); }
    uint32_t At(uint32_t offset) const {
        uint32_t word;
        std::memcpy(&word, &bytes_[kGuard + offset], 4);
        return word;
    }

    // The image, followed by the closing guard.
    GameDataView Image() {
        // The closing guard goes on once, so a second call gives the same image. Everything must
        // be appended before the first call: later bytes would land behind the guard, and growing
        // the vector could move the storage that the view points to.
        if (!guarded_) {
            bytes_.insert(bytes_.end(), kGuard, kGuardByte);
            guarded_ = true;
        }
        return GameDataView(bytes_.data() + kGuard, uint32_t(bytes_.size() - 2 * kGuard));
    }

    // Walks inwards from both ends at once. The result means something only after Image(), because
    // until then the last 32 bytes belong to the image itself.
    bool GuardsIntact() const {
        for (size_t i = 0; i < kGuard; ++i) {
            if (bytes_[i] != kGuardByte || bytes_[bytes_.size() - 1 - i] != kGuardByte) return false;
        }
        return true;
    }

private:
    void Align() {
        while (Size() % 4) bytes_.push_back(0);
    }

    std::vector<uint8_t> bytes_;
    bool guarded_ = false;
};

// Resolution needs the names to be registered, not working callbacks, so this getter and the
// builtin below do nothing.
bool GetNothing(CInstance*, int32_t, RValue*) { return false; }
void Builtin(RValue&, TVObjectBase*, TVObjectBase*, int, RValue*) {}

// Looks for the text inside a single captured entry. An entry may itself contain line breaks, as
// the load error checked below does.
bool Reported(const ReportCapture& capture, const std::string& text) {
    for (const std::string& line : capture.Lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

class ReferenceChains : public ::testing::Test {
protected:
    void SetUp() override {
        // Starts from an empty builtin table, so that x is its first entry and gets id 0, which
        // the tests expect in the patched word.
        Variable_BuiltIn_Free();
        Variable_BuiltIn_Add("x", GetNothing, nullptr);
        Variable_InitNameTables(0, 0);
        // The order of registration gives the ids: show_message gets 0 and draw_text gets 1, and
        // the function tests rely on both.
        Code_Function_Add("show_message", Builtin, 1);
        Code_Function_Add("draw_text", Builtin, 3);
    }
    void TearDown() override {
        Variable_InitNameTables(0, 0);
        Variable_SetLegacyLayout(false);
        Variable_SetCounts(0, 0, 0);
        Variable_BuiltIn_Free();
        Code_Function_FreeAll();
        CodeLocals_Free();
        RestartGame();
    }
};

// A current-layout variable chunk over three variables: alpha referenced twice, the builtin x
// once, beta once. Tests change one field at a time to make it corrupt.
struct VariableImage {
    ImageBuilder builder;
    // Each instruction is two words, and the reference sits in the second one, at address + 4.
    uint32_t alpha1, alpha2, x1, beta1;  // instruction addresses
    uint32_t chunk, length;
    uint32_t alphaRecord;
    bool failed = false;  // whether the resolution marked the view as failed

    VariableImage() {
        const uint32_t alphaName = builder.Text("alpha");
        const uint32_t xName = builder.Text("x");
        const uint32_t betaName = builder.Text("beta");
        alpha1 = builder.Words(2);
        x1 = builder.Words(2);
        alpha2 = builder.Words(2);
        beta1 = builder.Words(2);
        // The distance runs from instruction to instruction, here 44 - 28 = 16, and steps over x1,
        // which lies between the two. The last reference holds distance 0; the occurrence count in
        // the record says where the chain stops.
        builder.Put(alpha1 + 4, kHighBits | (alpha2 - alpha1));
        builder.Put(alpha2 + 4, kHighBits);
        builder.Put(x1 + 4, kHighBits);
        builder.Put(beta1 + 4, kHighBits);

        chunk = builder.Word(1);  // globals
        builder.Word(0);          // instance variables: 0 reads as 2
        builder.Word(5);          // most locals
        alphaRecord = Record(alphaName, 2, alpha1);
        Record(xName, 1, x1);
        Record(betaName, 1, beta1);
        builder.Words(5);  // a record with no name ends the list
        // Three header words, three records and the closing record of five words each make 12 + 4
        // * 20 = 92 bytes.
        length = builder.Size() - chunk;
    }

    // A record is the name offset, two words left at zero, the occurrence count and the address of
    // the first reference. The corrupt cases overwrite the count at + 12 and the address at + 16,
    // so this order must hold.
    uint32_t Record(uint32_t name, uint32_t occurrences, uint32_t first) {
        const uint32_t at = builder.Word(name);
        builder.Word(0);
        builder.Word(0);
        builder.Word(occurrences);
        builder.Word(first);
        return at;
    }

    ChunkResolution Resolve(bool version15 = true) {
        GameDataView image = builder.Image();
        const ChunkResolution result = Variable_ResolveChunk(image, chunk, length, version15);
        // The failure mark is kept on the view, which ends with this call, so it is copied out for
        // the tests.
        failed = image.Failed();
        return result;
    }
};

TEST_F(ReferenceChains, VariableChunkGivesIdsAndPatchesEveryReference) {
    VariableImage v;
    ASSERT_EQ(v.Resolve(), ChunkResolution::Resolved);

    // Each expected word is the untouched high bits with the id where the distance was. alpha is
    // the first name that is not a builtin and gets the base id, beta gets the next one; x takes
    // no number from that sequence.
    EXPECT_EQ(v.builder.At(v.alpha1 + 4), kHighBits | VARIABLE_ID_BASE);
    EXPECT_EQ(v.builder.At(v.alpha2 + 4), kHighBits | VARIABLE_ID_BASE);
    EXPECT_EQ(v.builder.At(v.x1 + 4), kHighBits | 0u) << "the builtin keeps its own id";
    EXPECT_EQ(v.builder.At(v.beta1 + 4), kHighBits | (VARIABLE_ID_BASE + 1));
    EXPECT_STREQ(Variable_GetName(0, VARIABLE_ID_BASE + 1), "beta");
    EXPECT_EQ(Variable_GlobalCount(), 1);
    EXPECT_EQ(Variable_InstanceCount(), 2);
    EXPECT_EQ(Variable_MaxLocalCount(), 5);
    EXPECT_TRUE(v.builder.GuardsIntact());
}

// The old layout: 12-byte records to the end of the chunk, signed 29-bit distances (this chain runs
// backwards), names kept in the legacy list.
TEST_F(ReferenceChains, LegacyVariableChunkFollowsSignedDistances) {
    ImageBuilder b;
    const uint32_t legacyName = b.Text("legacy_var");
    const uint32_t xName = b.Text("x");
    const uint32_t unusedName = b.Text("never_referenced");
    const uint32_t earlier = b.Words(2);
    const uint32_t later = b.Words(2);
    // Bits 27 and 28 belong to the distance here and are kept like the bits above them.
    const uint32_t backwards = 0x40000000u | ((0u - (later - earlier)) & 0x1FFFFFFFu);
    // With later - earlier = 8 this word is 0x5FFFFFF8. The record names the later instruction as
    // the first reference, and the chain steps back 8 bytes from there.
    b.Put(later + 4, backwards);
    b.Put(earlier + 4, 0x40000000u);
    const uint32_t chunk = b.Size();
    // Three records of name, count and first address, 36 bytes with no header words before them.
    // The two records with count 0 have no chain to follow, so their address of 0 is not a
    // reference.
    for (const uint32_t field : {legacyName, 2u, later, xName, 0u, 0u, unusedName, 0u, 0u}) b.Word(field);
    GameDataView image = b.Image();

    ASSERT_EQ(Variable_ResolveChunk(image, chunk, b.Size() - chunk, false), ChunkResolution::Resolved);
    // The name should already be in the legacy list, so this finds its id; a newly made id would
    // not match the patched words checked below.
    const int32_t id = Variable_FindOrAddLegacy("legacy_var");
    EXPECT_GE(id, VARIABLE_ID_BASE);
    // 0x5FFFFFF8 keeps 0x58000000 and takes the id in its low 27 bits.
    EXPECT_EQ(b.At(later + 4), (backwards & 0xF8000000u) | uint32_t(id));
    EXPECT_EQ(b.At(earlier + 4), 0x40000000u | uint32_t(id));
    EXPECT_STREQ(Variable_GetName(0, id), "legacy_var");
    EXPECT_TRUE(b.GuardsIntact());

    ImageBuilder c;
    const uint32_t name = c.Text("legacy_var");
    const uint32_t at = c.Size();
    // 0xFFFFFFFF is -1 as a signed count. The two records after it bring the chunk to 36 bytes,
    // the same length that was accepted above.
    for (const uint32_t field : {name, 0xFFFFFFFFu, 0u, name, 0u, 0u, name, 0u, 0u}) c.Word(field);
    GameDataView corrupt = c.Image();
    EXPECT_EQ(Variable_ResolveChunk(corrupt, at, c.Size() - at, false), ChunkResolution::Corrupt)
        << "a negative occurrence count";
    EXPECT_TRUE(corrupt.Failed());
}

TEST_F(ReferenceChains, ShortVariableChunkEmptiesTheNameTables) {
    // Plays the part of a name left by an earlier load, which the resolution has to drop even when
    // the chunk is too short to use.
    Variable_FindOrAdd("stale");
    VariableImage v;
    GameDataView image = v.builder.Image();
    ReportCapture capture;
    // One byte less than three header words and one 20-byte record take (12 + 20 = 32). Such a
    // chunk counts as empty, not corrupt, and nothing is reported.
    EXPECT_EQ(Variable_ResolveChunk(image, v.chunk, 31, true), ChunkResolution::Empty);
    EXPECT_EQ(Variable_Find("stale"), -1);
    EXPECT_EQ(Variable_InstanceCount(), 0);
    EXPECT_TRUE(capture.Lines().empty());
}

// Each case breaks one offset or count of a good chunk; every one fails the load, and nothing
// outside the image is read or written.
TEST_F(ReferenceChains, CorruptVariableChunksAreRefused) {
    struct Case {
        const char* name;
        std::function<void(VariableImage&)> corrupt;
    };
    // The good image is 152 bytes long. A first reference at 152 - 6 = 146 has its first word
    // inside, but the word to patch covers bytes 150 to 153 and crosses the end. Read as a signed
    // 28-bit number, the distance 0x08000000 is -134217728, far before the image. The lengthened
    // chunk would end at 60 + 92 + 64 = 216.
    const Case cases[] = {
        {"first reference past the image",
         [](VariableImage& v) { v.builder.Put(v.alphaRecord + 16, v.builder.Size()); }},
        {"first reference straddling the end",
         [](VariableImage& v) { v.builder.Put(v.alphaRecord + 16, v.builder.Size() - 6); }},
        {"distance leading past the image",
         [](VariableImage& v) { v.builder.Put(v.alpha1 + 4, kHighBits | 0x07FFFFF0u); }},
        {"distance leading before the image",
         [](VariableImage& v) { v.builder.Put(v.alpha1 + 4, kHighBits | 0x08000000u); }},
        {"name offset past the image", [](VariableImage& v) { v.builder.Put(v.alphaRecord, 0xFFFFFFF0u); }},
        {"name running off the end",
         [](VariableImage& v) {
             // Becomes the last word of the image, behind the chunk. None of its bytes is zero, so
             // a search for the terminator would run on into the closing guard.
             const uint32_t at = v.builder.Words(1);
             v.builder.Put(at, 0x41414141u);
             v.builder.Put(v.alphaRecord, at);
         }},
        {"more occurrences than the image has words",
         [](VariableImage& v) {
             v.builder.Put(v.alpha2 + 4, kHighBits);
             // Still positive as a signed number, so its sign does not give it away; what rules it
             // out is that the image has just 38 words.
             v.builder.Put(v.alphaRecord + 12, 0x7FFFFFFFu);
         }},
        {"chunk longer than the image", [](VariableImage& v) { v.length += 64; }},
        {"negative instance count", [](VariableImage& v) { v.builder.Put(v.chunk + 4, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        VariableImage v;
        // The image is spoiled before Resolve(), which closes it with the guard; one of the cases
        // still appends a word.
        c.corrupt(v);
        EXPECT_EQ(v.Resolve(), ChunkResolution::Corrupt) << c.name;
        EXPECT_TRUE(v.failed) << c.name;
        EXPECT_TRUE(v.builder.GuardsIntact()) << c.name;
        // Names added before a chunk was refused must not carry over into the next case.
        Variable_InitNameTables(0, 0);
    }
}

// The newer function chunk: a count, records whose chain words hold the distance and receive the
// id, then the names of each code entry's locals.
struct FunctionImage {
    ImageBuilder builder;
    // In these instructions the chain word is the first word, without the offset of 4 that
    // variable references have.
    uint32_t draw1, draw2, show1;
    uint32_t chunk, length;
    uint32_t localsCount, showRecord;
    bool failed = false;

    explicit FunctionImage(const char* shown = "show_message") {
        const uint32_t drawName = builder.Text("draw_text");
        const uint32_t showName = builder.Text(shown);
        const uint32_t codeName = builder.Text("ovl_Script_intro");
        const uint32_t localName = builder.Text("step");
        draw1 = builder.Words(2);
        show1 = builder.Words(2);
        draw2 = builder.Words(2);
        // 80 - 64 = 16 bytes, stepping over show1. The word holds nothing besides the distance, so
        // after patching it is the bare id.
        builder.Put(draw1, draw2 - draw1);

        chunk = builder.Word(2);
        builder.Word(drawName);
        builder.Word(2);
        builder.Word(draw1);
        showRecord = builder.Word(showName);
        builder.Word(1);
        builder.Word(show1);
        // The locals follow the function records directly: an entry count, then for each entry its
        // number of locals and code name, then two words per local, of which the second is the
        // name offset.
        localsCount = builder.Word(1);
        builder.Word(2);  // locals of the entry
        builder.Word(codeName);
        builder.Word(0);
        builder.Word(localName);
        builder.Word(0);
        builder.Word(0);  // a local without a name
        length = builder.Size() - chunk;
    }

    ChunkResolution Resolve() {
        GameDataView image = builder.Image();
        const ChunkResolution result = Code_Function_ResolveChunk(image, chunk, length, true);
        failed = image.Failed();
        return result;
    }
};

TEST_F(ReferenceChains, FunctionChunkPatchesIdsAndReadsTheLocals) {
    FunctionImage f;
    ASSERT_EQ(f.Resolve(), ChunkResolution::Resolved);
    EXPECT_EQ(f.builder.At(f.draw1), 1u);
    EXPECT_EQ(f.builder.At(f.draw2), 1u);
    EXPECT_EQ(f.builder.At(f.show1), 0u);

    ASSERT_EQ(CodeLocals_Table.count, 1);
    const CodeLocalsEntry& entry = CodeLocals_Table.entries[0];
    EXPECT_STREQ(entry.codeName, "ovl_Script_intro");
    // The local without a name still counts, so localNames keeps one slot per local and holds null
    // there.
    ASSERT_EQ(entry.localCount, 2);
    EXPECT_STREQ(entry.localNames[0], "step");
    EXPECT_EQ(entry.localNames[1], nullptr);
}

TEST_F(ReferenceChains, FunctionChunkFailures) {
    {
        FunctionImage f("no_such_function");
        ReportCapture capture;
        // A well-formed chunk that asks for an unregistered function has its own result, apart
        // from corruption, and the report gives the name.
        EXPECT_EQ(f.Resolve(), ChunkResolution::UnknownName);
        EXPECT_TRUE(Reported(capture, "Error on load\nUnable to find function no_such_function\n"));
    }
    struct Case {
        const char* name;
        std::function<void(FunctionImage&)> corrupt;
    };
    // The cases address words by their place in the image: showRecord + 4 is the occurrence count
    // and + 8 the first reference, localsCount + 4 is the entry's number of locals and + 16 the
    // name of its first local.
    const Case cases[] = {
        {"record count beyond the chunk", [](FunctionImage& f) { f.builder.Put(f.chunk, 0x10000000u); }},
        {"reference past the image", [](FunctionImage& f) { f.builder.Put(f.showRecord + 8, 0xFFFFFFFCu); }},
        {"name past the image", [](FunctionImage& f) { f.builder.Put(f.showRecord, 0xFFFFFF00u); }},
        {"chains that together have more occurrences than the image has words",
         [](FunctionImage& f) {
             // show_message's id is 0, so a chain word of distance 0 stays one after patching: the
             // chain fits on its own, but not beside draw_text's two occurrences.
             f.builder.Put(f.show1, 0);
             // The image has 144 / 4 = 36 words, so the count becomes 35. That fits alone, but 35
             // + 2 = 37 does not, so the limit has to cover the sum of the chains.
             f.builder.Put(f.showRecord + 4, f.builder.Size() / 4 - 1);
         }},
        {"locals entry count beyond the section", [](FunctionImage& f) { f.builder.Put(f.localsCount, 0x7FFFFFFFu); }},
        {"local count beyond the section", [](FunctionImage& f) { f.builder.Put(f.localsCount + 4, 0x7FFFFFFFu); }},
        {"local name past the image", [](FunctionImage& f) { f.builder.Put(f.localsCount + 16, 0xFFFFFF00u); }},
    };
    for (const Case& c : cases) {
        FunctionImage f;
        c.corrupt(f);
        EXPECT_EQ(f.Resolve(), ChunkResolution::Corrupt) << c.name;
        EXPECT_TRUE(f.failed) << c.name;
        EXPECT_TRUE(f.builder.GuardsIntact()) << c.name;
        // A refused chunk leaves no entries behind, even when the bad value lies in the locals
        // section itself.
        EXPECT_EQ(CodeLocals_Table.count, 0) << c.name;
    }
}

}  // namespace
