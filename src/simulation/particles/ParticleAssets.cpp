/*
 * Reads particle emitter and system records from the game data into two tables, and builds live
 * particle systems from them. The emitters must be loaded before the systems, because each
 * system's emitter indices are checked against the emitter table. Reading an emitter also creates
 * a particle type, whose index the asset keeps for its stream and bursts. A bad record fails the
 * shared file view and ends the load with false. ParticleSystem_CreateFromAsset later copies the
 * stored settings into new emitters.
 */
#include "simulation/particles/ParticleAssets.h"

#include "core/services/AssetNames.h"
#include "runtime/containers/GameDataView.h"
#include "runtime/values/Double.h"
#include "simulation/particles/ParticleSystem.h"
#include "simulation/particles/ParticleSystemRecord.h"
#include "simulation/particles/ParticleType.h"


namespace {

// The last field read starts at byte 188 and takes 4 bytes, so a record ends at 192.
constexpr uint64_t kEmitterRecordSize = 192;
// Five 4-byte words: name offset, x origin, y origin, draw order and emitter count. The emitter
// indices follow at byte 20.
constexpr uint64_t kSystemRecordHeader = 20;

// The one owner of the asset tables.
std::vector<CParticleEmitterAsset> s_emitterAssets;
std::vector<CParticleSystemAsset> s_systemAssets;

// A stored float truncated to an int32 as the processor converts it.
int32_t TruncInt(float value) { return Double_TruncToInt32(double(value)); }

// The alpha is the top byte of the colour word: 0x80FFFFFF gives 128 / 255, about 0.5.
float AlphaOf(uint32_t colour) { return float(colour >> 24) / 255.0f; }

// The particle type of an emitter record at `at`, filled from its fields.
void FillType(GameDataView& file, uint64_t at, CParticleType& type) {
    // Offsets count from the start of the record. RecordAt has already checked that the whole
    // record lies in the file, so these reads stay inside it.
    auto f32 = [&](uint64_t offset) { return file.F32(at + offset); };
    auto i32 = [&](uint64_t offset) { return file.I32(at + offset); };
    type.sprite = i32(44);
    type.shape = i32(48);
    type.frame = TruncInt(f32(52));
    type.animate = i32(56) != 0;
    type.stretch = i32(60) != 0;
    type.random = i32(64) != 0;
    type.colourMode = PARTICLE_COLOUR_THREE;
    // The words at 68, 72 and 76 are each used twice: kept whole here as a colour, and read again
    // below for the alpha in their top byte.
    for (int c = 0; c < 3; ++c) type.colour[c] = i32(68 + uint64_t(c) * 4);
    type.alphaStart = AlphaOf(file.U32(at + 68));
    type.alphaMiddle = AlphaOf(file.U32(at + 72));
    type.alphaEnd = AlphaOf(file.U32(at + 76));
    type.additive = i32(80) != 0;
    // Fractions are dropped, so a stored life of 59.9 becomes 59.
    type.lifeMin = TruncInt(f32(84));
    type.lifeMax = TruncInt(f32(88));
    type.xscale = f32(92);
    type.yscale = f32(96);
    type.sizeMin = f32(100), type.sizeMax = f32(104), type.sizeIncr = f32(108), type.sizeWiggle = f32(112);
    type.speedMin = f32(116), type.speedMax = f32(120), type.speedIncr = f32(124), type.speedWiggle = f32(128);
    type.gravityAmount = f32(132);
    type.gravityDirection = f32(136);
    type.directionMin = f32(140), type.directionMax = f32(144);
    type.directionIncr = f32(148), type.directionWiggle = f32(152);
    type.orientationMin = f32(156), type.orientationMax = f32(160);
    type.orientationIncr = f32(164), type.orientationWiggle = f32(168);
    type.orientationRelative = i32(172) != 0;
    type.deathType = i32(176);
    type.deathNumber = i32(180);
    type.stepType = i32(184);
    type.stepNumber = i32(188);
}

// The record offset of entry i of a chunk's table (an unread word, the count, the offsets); fails
// the view for a record that does not lie in the file with `size` bytes.
uint32_t RecordAt(GameDataChunk& chunk, uint32_t i, uint64_t size) {
    // Entry 0 is at byte 8 of the chunk, after the unread word and the count; entry 3 is at byte
    // 20.
    const uint32_t record = chunk.U32(8 + uint64_t(i) * 4);
    // An offset of 0 counts as a bad record too. The view is failed explicitly, so that callers
    // can test Failed() instead of the returned value.
    if (record == 0 || !chunk.file->Require(record, size)) {
        chunk.file->Fail();
        return 0;
    }
    return record;
}

bool ReadEmitter(GameDataChunk& chunk, uint32_t i, CParticleEmitterAsset& asset) {
    GameDataView& file = *chunk.file;
    const uint32_t at = RecordAt(chunk, i, kEmitterRecordSize);
    if (file.Failed()) return false;
    const char* name = file.String(file.U32(at));
    // Tested before the type is made, so a record whose name can't be read leaves no particle type
    // behind.
    if (file.Failed()) return false;
    // The type is made first, so that it takes the lowest empty slot in record order.
    const int32_t type = ParticleType_Create();
    FillType(file, at, *ParticleType_Get(type));
    asset.name = name ? name : "";
    asset.enabled = file.I32(at + 4) != 0;
    asset.mode = file.I32(at + 8);
    asset.number = file.I32(at + 12);
    asset.distribution = file.I32(at + 16);
    asset.shape = file.I32(at + 20);
    const float cx = file.F32(at + 24), cy = file.F32(at + 28);
    const float width = file.F32(at + 32), height = file.F32(at + 36);
    // The record stores a centre and a size, the asset its edges: centre 10 with width 4 gives 8
    // to 12.
    asset.xmin = cx - width * 0.5f, asset.xmax = cx + width * 0.5f;
    asset.ymin = cy - height * 0.5f, asset.ymax = cy + height * 0.5f;
    asset.streamType = type;
    return true;
}

bool ReadSystem(GameDataChunk& chunk, uint32_t i, CParticleSystemAsset& asset) {
    GameDataView& file = *chunk.file;
    const uint32_t at = RecordAt(chunk, i, kSystemRecordHeader);
    if (file.Failed()) return false;
    const char* name = file.String(file.U32(at));
    const uint32_t count = file.U32(at + 16);
    // The indices must lie in the file before any memory is taken for them.
    if (file.Failed() || !file.Require(uint64_t(at) + kSystemRecordHeader, uint64_t(count) * 4)) return false;
    // A missing name is kept apart from an empty one: ParticleSystemAsset_Find skips a nameless
    // system, and ParticleSystemAsset_GetName returns null for it.
    asset.hasName = name != nullptr;
    asset.name = name ? name : "";
    asset.xorigin = file.I32(at + 4);
    asset.yorigin = file.I32(at + 8);
    asset.drawOrder = file.I32(at + 12);
    asset.emitters.resize(count);
    for (uint32_t e = 0; e < count; ++e) {
        const int32_t emitter = file.I32(uint64_t(at) + kSystemRecordHeader + uint64_t(e) * 4);
        // ParticleSystem_CreateFromAsset uses these indices without a test of its own, so a bad
        // one must be refused here, and the emitter table must not shrink while systems refer to
        // it.
        if (emitter < 0 || size_t(emitter) >= s_emitterAssets.size()) {
            file.Fail();
            return false;
        }
        asset.emitters[e] = emitter;
    }
    return true;
}

// The count of a chunk's table (after an unread word), whose offsets must fit in the chunk.
uint32_t TableCount(GameDataChunk& chunk) { return chunk.Require(0, 4) ? chunk.TableCount(4) : 0; }

}  // namespace

bool ParticleEmitterAsset_Load(GameDataChunk& chunk) {
    const uint32_t count = TableCount(chunk);
    if (chunk.file->Failed()) return false;
    // Replaces the previous table at its full length, so an emitter's index is its record's place
    // in the chunk. After a failure the records not reached keep their default values.
    s_emitterAssets.assign(count, CParticleEmitterAsset{});
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadEmitter(chunk, i, s_emitterAssets[i])) return false;
    return true;
}

bool ParticleSystemAsset_Load(GameDataChunk& chunk) {
    const uint32_t count = TableCount(chunk);
    if (chunk.file->Failed()) return false;
    for (uint32_t i = 0; i < count; ++i) {
        CParticleSystemAsset asset;
        // Systems are appended, not replaced, and the index is the place the record will take. It
        // joins the table only once it has been read whole, so a failure leaves no partial entry
        // and indices keep matching positions.
        asset.index = int32_t(s_systemAssets.size());
        if (!ReadSystem(chunk, i, asset)) return false;
        s_systemAssets.push_back(std::move(asset));
    }
    return true;
}

// Both tables go together, since systems refer to emitters by index. Pointers handed out by the
// lookups below are invalid afterwards.
void ParticleAssets_FreeAll() {
    s_emitterAssets.clear();
    s_emitterAssets.shrink_to_fit();
    s_systemAssets.clear();
    s_systemAssets.shrink_to_fit();
}

const CParticleSystemAsset* ParticleSystemAsset_Get(int32_t index) {
    // The pointer leads into the vector, so loading more systems may move the record; look it up
    // again after a load.
    return index >= 0 && size_t(index) < s_systemAssets.size() ? &s_systemAssets[size_t(index)] : nullptr;
}

const CParticleEmitterAsset* ParticleEmitterAsset_Get(int32_t index) {
    return index >= 0 && size_t(index) < s_emitterAssets.size() ? &s_emitterAssets[size_t(index)] : nullptr;
}

int32_t ParticleSystem_CreateFromAsset(int32_t asset, int32_t layerId, bool persistent,
                                       CLayerParticleElement* element) {
    const int32_t index = element ? ParticleSystem_Alloc(layerId, persistent, element)
                                  : ParticleSystem_Create(layerId, persistent);
    const CParticleSystemAsset* record = ParticleSystemAsset_Get(asset);
    // An unknown asset still gives the caller the new system, just without emitters; a negative
    // index means that none was made.
    if (index < 0 || !record) return index;
    // The stored order is reduced to a flag: 0 passes true, any other value false.
    ParticleSystem_SetDrawOrder(index, record->drawOrder == 0);
    CParticleSystem& system = *ParticleSystem_Get(index);
    // Last to first: the asset's first emitter ends up drawn last.
    for (auto it = record->emitters.rbegin(); it != record->emitters.rend(); ++it) {
        const CParticleEmitterAsset& source = s_emitterAssets[size_t(*it)];
        const int32_t slot = ParticleEmitter_Create(index);
        CParticleEmitter& emitter = *system.emitters[size_t(slot)];
        emitter.name = source.name.c_str();
        emitter.enabled = source.enabled;
        emitter.mode = source.mode;
        emitter.number = source.number;
        emitter.distribution = source.distribution;
        emitter.shape = source.shape;
        emitter.xmin = source.xmin, emitter.xmax = source.xmax;
        emitter.ymin = source.ymin, emitter.ymax = source.ymax;
        emitter.streamType = source.streamType;
        // The burst comes after the settings are copied, so that the emitter is complete when its
        // first particles are made. A disabled emitter, or one with mode 0, gets no burst here.
        if (source.enabled && source.mode != 0) ParticleEmitter_Burst(index, slot, source.streamType, source.number);
    }
    return index;
}

// Names must match exactly, case included. When several systems share a name, the one loaded first
// is found.
int32_t ParticleSystemAsset_Find(const char* name) {
    if (!name) return -1;
    for (const CParticleSystemAsset& asset : s_systemAssets)
        if (asset.hasName && asset.name == name) return asset.index;
    return -1;
}

bool ParticleSystemAsset_Exists(int32_t index) { return ParticleSystemAsset_Get(index) != nullptr; }

// The text belongs to the asset table and lasts no longer than its record. Null stands both for an
// unknown index and for a system without a name.
const char* ParticleSystemAsset_GetName(int32_t index) {
    const CParticleSystemAsset* asset = ParticleSystemAsset_Get(index);
    return asset && asset->hasName ? asset->name.c_str() : nullptr;
}
