// Rooms and layers: templates built from the room data, running copies, saved layer records.
#include "LayerWorld.h"

#include "core/rooms/RoomTable.h"
#include "data/buffers/IBuffer.h"
#include "runtime/memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using datafile::LayerAssetDef;
using datafile::LayerPropertyDef;
using datafile::RoomInstanceDef;
using datafile::RoomLayerDef;

// Checks how layers are built from room records, copied into the running room and read back from
// saved bytes. The first tests enter a room and compare its template, from Room_Get(0), with the
// copy in Run_Room: element order, effect parameters, and who owns the tile cells. The later ones
// feed hand-written records to Layer_ReadFromBuffer and look at what the running room holds
// afterwards. The rooms, id counters and element pools are global, so each test enters a room
// before it looks at them.
std::vector<RoomInstanceDef> Placed(std::vector<int32_t> ids) {
    std::vector<RoomInstanceDef> placed;
    for (int32_t id : ids) {
        RoomInstanceDef instance;
        instance.id = id;
        placed.push_back(instance);
    }
    return placed;
}

class RoomLayers : public LayerWorld {
protected:
    // A room of an instances layer listing 7, 8, 9, a tiles layer of 3 x 2 cells, an assets layer
    // of two sprites and a sequence, and an effect layer with parameters.
    void EnterFullRoom() {
        RoomLayerDef instances = LayerDef("Instances", 40, RoomLayerDef::INSTANCES, 100);
        // These ids must match the instances placed in the Enter call below, or the elements would
        // have nothing to bind to.
        instances.instances = {7, 8, 9};
        RoomLayerDef tiles = LayerDef("Walls", 41, RoomLayerDef::TILES, 200);
        tiles.tileSet = 0;
        tiles.tilesWide = 3;
        tiles.tilesHigh = 2;
        // The fourth cell has a high bit set beside its low digits, which shows that cells are
        // carried over as whole 32-bit words.
        tiles.cells = {1, 2, 3, 0x10000004, 5, 6};
        RoomLayerDef assets = LayerDef("Assets", 42, RoomLayerDef::ASSETS, 300);
        LayerAssetDef first, second, sequence;
        first.name = "first";
        first.asset = 1;
        first.position = 2;
        second.name = "second";
        second.asset = 2;
        sequence.name = "seq";
        assets.sprites = {first, second};
        assets.sequences = {sequence};
        // Listed last but with the lowest depth, so a room that kept record order instead of
        // sorting by depth would be noticed.
        RoomLayerDef effect = LayerDef("Glow", 43, RoomLayerDef::EFFECT, -50);
        effect.effectType = "_filter_glow";
        // Six properties become four parameters: the two g_Strength entries share a name and merge
        // into one parameter with two values, and the image file gives none.
        effect.properties = {{0, "g_Strength", "1.5"},
                             {0, "g_Strength", "2"},
                             {1, "g_Tint", "#80FF0000"},
                             {1, "g_Other", "FF0000"},
                             {2, "g_Texture", "glow.png"},
                             {2, "g_Mode", "soft"}};
        Enter({instances, tiles, assets, effect}, {}, Placed({7, 8, 9}));
    }
};

TEST_F(RoomLayers, TemplatesHoldTheRecordReversedAndRunningCopiesInRecordOrder) {
    EnterFullRoom();
    CRoom* source = Room_Get(0);
    const CLayer* templateInstances = Layer_FindByName(source, "Instances");
    ASSERT_NE(templateInstances, nullptr);
    EXPECT_EQ(Elements(templateInstances), "i9 i8 i7");
    // The record's sprites come before its sequence, so in the reversed template the sequence is
    // first.
    EXPECT_EQ(Elements(Layer_FindByName(source, "Assets")), "q s s");
    EXPECT_EQ(Layer_HighestDataLayerID >= 43, true);

    // The name is given in another case than in the record, as is "ASSETS" below: the lookup must
    // ignore case.
    const CLayer* running = Layer_FindByName(Run_Room, "instances");
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running->id, 40) << "copies keep their ids";
    EXPECT_EQ(Elements(running), "i7 i8 i9");
    for (const CLayerElement* e = running->elements.head; e; e = e->next) {
        const CInstance* instance = static_cast<const CLayerInstanceElement*>(e)->instance;
        ASSERT_NE(instance, nullptr) << "each placed instance is bound to its element";
        EXPECT_EQ(instance->layer, 40);
        // The depth is that of the layer, 100, which every instance on it takes over.
        EXPECT_EQ(instance->depth, 100);
    }
    const CLayer* assets = Layer_FindByName(Run_Room, "ASSETS");
    EXPECT_EQ(Elements(assets), "s s q");
    const auto* sprite = static_cast<const CLayerSpriteElement*>(assets->elements.head);
    EXPECT_STREQ(sprite->name, "first");
    EXPECT_EQ(sprite->frameTrackPosition, 2);
    // Ascending depth: the effect layer, fourth in the record, comes first.
    EXPECT_EQ(Depths(Run_Room), (std::vector<int32_t>{-50, 100, 200, 300}));
}

TEST_F(RoomLayers, EffectPropertiesFormParametersByName) {
    EnterFullRoom();
    const CLayer* layer = Layer_FindByID(Room_Get(0), 43);
    ASSERT_NE(layer, nullptr);
    const LayerEffectInfo* info = layer->effectInfo;
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->typeName, "_filter_glow");
    EXPECT_FALSE(info->affectsSingleLayer) << "an effect layer affects everything beneath it";
    ASSERT_EQ(info->paramCount, 4) << "the image file is skipped";
    const LayerEffectParam& strength = info->params[0];
    EXPECT_STREQ(strength.name, "g_Strength");
    ASSERT_EQ(strength.count, 2);
    // Exact comparison is fine here, since 1.5 and 2 have exact float values.
    EXPECT_EQ(static_cast<float*>(strength.values)[0], 1.5f);
    EXPECT_EQ(static_cast<float*>(strength.values)[1], 2.0f);
    const LayerEffectParam& tint = info->params[1];
    ASSERT_EQ(tint.count, 4);
    const float* rgba = static_cast<float*>(tint.values);
    // The digits of "#80FF0000" are read as alpha, blue, green, red, while the values are stored
    // red first. So FF ends up in rgba[2] as 1, and 80 in rgba[3] as 128 / 255, about 0.502.
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 0);
    EXPECT_EQ(rgba[2], 1);
    EXPECT_NEAR(rgba[3], 0.502, 0.001);
    const LayerEffectParam& other = info->params[2];
    ASSERT_EQ(other.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(static_cast<float*>(other.values)[i], 0) << "no '#': four zeros";
    const LayerEffectParam& mode = info->params[3];
    ASSERT_EQ(mode.type, LAYER_EFFECT_TEXT);
    EXPECT_STREQ(static_cast<char**>(mode.values)[0], "soft");
    // The running copy has its own deep copy.
    const CLayer* running = Layer_FindByID(Run_Room, 43);
    ASSERT_NE(running->effectInfo, nullptr);
    EXPECT_NE(running->effectInfo->params, info->params);
    EXPECT_STREQ(static_cast<char**>(running->effectInfo->params[3].values)[0], "soft");
}

TEST_F(RoomLayers, TemplateCellsAreTheDataWhileTheRunningCopyOwnsItsOwn) {
    EnterFullRoom();
    const auto* source = static_cast<CLayerTilemapElement*>(Layer_FindByID(Room_Get(0), 41)->elements.head);
    const auto* running = static_cast<CLayerTilemapElement*>(Layer_FindByID(Run_Room, 41)->elements.head);
    ASSERT_EQ(source->kind, LAYER_ELEMENT_TILEMAP);
    ASSERT_EQ(running->kind, LAYER_ELEMENT_TILEMAP);
    // The template points straight into the loaded game data, while the running copy has an
    // allocation of its own.
    EXPECT_TRUE(GameData_Contains(source->cells));
    EXPECT_FALSE(GameData_Contains(running->cells));
    EXPECT_STREQ(running->name, "Walls");
    ASSERT_EQ(running->width * running->height, 6);
    EXPECT_EQ(std::vector<uint32_t>(running->cells, running->cells + 6),
              (std::vector<uint32_t>{1, 2, 3, 0x10000004, 5, 6}));
    // A running room may change its tiles; if the write reached the template, the next entry would
    // start from the changed map.
    running->cells[0] = 99;
    EXPECT_EQ(source->cells[0], 1u);
    // Clearing the template leaves the data's cells where they are.
    const std::vector<uint32_t> before(source->cells, source->cells + 6);
    // The pointer is taken out before the clear because the element may not be used after it.
    // Reading through it later is valid only because the cells belong to the game data, not to the
    // element.
    const uint32_t* cells = source->cells;
    Layer_ClearRoom(Room_Get(0));
    EXPECT_EQ(std::vector<uint32_t>(cells, cells + 6), before);
}

TEST_F(RoomLayers, LeavingAndReEnteringReturnsEveryElementToItsPool) {
    EnterFullRoom();
    // Takes the number of free elements for each kind; kinds are numbered from 1, so the loop
    // includes the last one.
    auto counts = [] {
        std::vector<int32_t> free;
        for (int32_t kind = 1; kind <= LAYER_ELEMENT_KIND_COUNT; ++kind) free.push_back(LayerElementPool_FreeCount(kind));
        return free;
    };
    // The baseline is taken after one re-entry, when the pools have already served a full leave
    // and enter. From then on every round must balance: one element lost per switch would leave
    // its kind's count off after the 100 rounds.
    Run_SwitchRoom(0);
    const std::vector<int32_t> warm = counts();
    for (int i = 0; i < 100; ++i) Run_SwitchRoom(0);
    EXPECT_EQ(counts(), warm);
}

// The saved-game layer record, written here in its layout.
class SavedRecord {
public:
    // Values are appended as they lie in memory, without padding, and text with its ending zero.
    // Each call returns the record, so a chain of calls reads in the order of the bytes.
    SavedRecord& S32(int32_t v) { return Raw(&v, 4); }
    SavedRecord& F32(float v) { return Raw(&v, 4); }
    SavedRecord& Text(const char* text) { return Raw(text, std::strlen(text) + 1); }
    SavedRecord& Raw(const void* p, size_t n) {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// id 70, "Saved", depth 25, scripts -1 / 3, one background, one 2 x 1 tilemap, one sprite, no tiles.
SavedRecord GoodRecord(int32_t beginScript = -1) {
    SavedRecord r;
    r.S32(70).Text("Saved").S32(25).F32(1).F32(2).F32(0).F32(0).S32(1).S32(0).S32(beginScript).S32(3).S32(-1).S32(-1);
    // From here each section starts with its element count: one background, one tilemap, one
    // sprite, and a closing 0 for the tiles.
    r.S32(1).S32(1).S32(0).S32(4).S32(1).S32(0).F32(1).F32(1).S32(0).S32(-1).F32(1).F32(0).F32(1).S32(0);
    r.S32(1).S32(0).Text("Saved").F32(0).F32(0).S32(2).S32(1).F32(0).S32(11).S32(12).S32(0x7FFFFFFF);
    r.S32(1).S32(5).F32(1).S32(0).F32(1).F32(1).F32(0).S32(-1).F32(1).F32(8).F32(9);
    r.S32(0);
    return r;
}

// Reads one record into the running room. The buffer wraps the caller's bytes, hence the
// const_cast. The position handed back tells how far the read got: the record's full size on
// success, 0 after a refusal.
bool ReadRecord(const std::vector<uint8_t>& bytes, int32_t* position = nullptr) {
    IBuffer buffer(const_cast<uint8_t*>(bytes.data()), int(bytes.size()), 1, 1, false);
    const bool read = Layer_ReadFromBuffer(Run_Room, &buffer);
    if (position) *position = buffer.position;
    return read;
}

TEST_F(RoomLayers, SavedLayersReadBackWithoutTakingNewLayerIds) {
    Enter();
    const int32_t lastId = Layer_LastLayerID;
    const SavedRecord record = GoodRecord();
    int32_t position = 0;
    ASSERT_TRUE(ReadRecord(record.bytes, &position));
    // Every byte must be consumed; a field read with the wrong size would show here even if the
    // layer looked right.
    EXPECT_EQ(position, int32_t(record.bytes.size()));
    // The layer keeps its saved id 70, and the counter for new layers must not move.
    EXPECT_EQ(Layer_LastLayerID, lastId);
    const CLayer* layer = Layer_FindByID(Run_Room, 70);
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->name, "Saved");
    EXPECT_EQ(layer->depth, 25);
    EXPECT_FALSE(layer->HasBeginScript()) << "a method was saved as -1";
    EXPECT_TRUE(layer->HasEndScript());
    // The record holds background, tilemap, sprite; reading puts them in reverse, which is why the
    // tilemap is the element after the head.
    EXPECT_EQ(Elements(layer), "s t b");
    const auto* tilemap = static_cast<const CLayerTilemapElement*>(layer->elements.head->next);
    ASSERT_EQ(tilemap->width, 2);
    EXPECT_EQ(tilemap->cells[0], 11u);
    EXPECT_EQ(tilemap->cells[1], 12u);
}

TEST_F(RoomLayers, DamagedSavedLayersAreRefusedAndChangeNothing) {
    Enter();
    const std::vector<uint8_t> good = GoodRecord().bytes;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Only one byte of the closing tile count is left, so the read fails after all the elements
    // before it were good, and must still leave no layer behind.
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.end() - 3)});
    {
        // The id 70 in four bytes, then a name that runs to the end of the buffer without a zero.
        std::vector<uint8_t> unterminated = {70, 0, 0, 0, 'S', 'a', 'v'};
        cases.push_back({"string without an end", unterminated});
    }
    {
        SavedRecord r;
        r.S32(71).Text("x").S32(0).F32(0).F32(0).F32(0).F32(0).S32(1).S32(0).S32(-1).S32(-1).S32(-1).S32(-1);
        // A positive count close to the 32-bit limit with no data behind it; multiplied by an
        // element size it no longer fits 32 bits.
        r.S32(0x7FFFFFF0);
        cases.push_back({"background count past the buffer", r.bytes});
    }
    {
        SavedRecord r;
        r.S32(72).Text("x").S32(0).F32(0).F32(0).F32(0).F32(0).S32(1).S32(0).S32(-1).S32(-1).S32(-1).S32(-1);
        // 40000 x 40000 is 1,600,000,000 cells, which still fits a signed 32-bit integer, but at
        // four bytes each the size does not. Only a single cell's worth of bytes follows.
        r.S32(0).S32(1).S32(0).Text("t").F32(0).F32(0).S32(40000).S32(40000).F32(0).S32(0);
        cases.push_back({"tilemap cells past the buffer", r.bytes});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t layers = Run_Room->layers.count;
        // Starts at -1 so that the 0 expected below can only come from the buffer.
        int32_t position = -1;
        EXPECT_FALSE(ReadRecord(c.bytes, &position));
        // A refused read leaves the buffer at its start, and the layer count shows that no
        // half-read layer was added.
        EXPECT_EQ(position, 0);
        EXPECT_EQ(Run_Room->layers.count, layers);
    }
}

}  // namespace
