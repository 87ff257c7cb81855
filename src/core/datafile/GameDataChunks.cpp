#include "core/datafile/GameData.h"
#include "core/instances/InstanceSkeleton.h"

#include "audio/Sound.h"
#include "audio/groups/AudioGroupList.h"

#include "core/datafile/CodeReference.h"
#include "core/datafile/GameOptions.h"
#include "core/datafile/LinkTable.h"
#include "core/startup/Runner.h"
#include "core/startup/RunnerSettings.h"
#include "core/objects/ObjectTable.h"
#include "core/rooms/RoomTable.h"
#include "core/services/Networking.h"
#include "graphics/effects/EffectsManager.h"
#include "graphics/shaders/Shaders.h"
#include "graphics/fonts/FontTable.h"
#include "graphics/fonts/OutlineFonts.h"
#include "graphics/text/Language.h"
#include "graphics/particles/ParticleShapes.h"
#include "graphics/textures/TextureGroups.h"
#include "graphics/textures/TexturePages.h"
#include "core/tags/TagManager.h"
#include "core/timelines/TimeLineTable.h"
#include "simulation/paths/PathTable.h"
#include "layers/Background.h"
#include "layers/sequences/AnimCurveManager.h"
#include "layers/sequences/SequenceLoad.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/gc/GarbageCollector.h"
#include "runtime/gc/GlobalRoots.h"
#include "runtime/gc/GCGeneration.h"
#include "runtime/gc/GCThread.h"
#include "runtime/objects/ObjectContainer.h"
#include "runtime/code/Code.h"
#include "runtime/code/CompiledCodeLinkTable.h"
#include "runtime/code/Script.h"
#include "runtime/interpreter/CodeRecords.h"
#include "runtime/values/Value.h"
#include "runtime/code/VariableNames.h"
#include "simulation/particles/ParticleAssets.h"
#include "sprites/SpriteTable.h"
#include "core/rooms/RoomViews.h"
#include "graphics/cameras/CameraManager.h"
#include "graphics/cameras/ViewSetup.h"

#include <algorithm>
#include <vector>

namespace {

using ChunkReader = bool (*)(GameDataChunk& chunk);

// A list of u32 words: a count, then the words.
std::vector<int32_t> ReadWordList(GameDataChunk& chunk) {
    const uint32_t count = chunk.TableCount(0);
    std::vector<int32_t> words(count);
    for (uint32_t i = 0; i < count; ++i) words[i] = chunk.I32(4 + uint64_t(i) * 4);
    return words;
}

// Global initialisation and game-end code runs with the global object as self: only script
// assets' top-level code may be listed. Anything else fails the load.
std::vector<int32_t> ReadGlobalScriptList(GameDataChunk& chunk) {
    std::vector<int32_t> codeIndices = ReadWordList(chunk);
    for (const int32_t index : codeIndices) {
        if (index == -1 || !Code_IsValidReference(index, CodeKind::GlobalScript)) {
            g_DebugConsole->Output("Code %d is no script's global code\n", index);
            chunk.file->Fail();
            return {};
        }
    }
    return codeIndices;
}

bool ReadGlobalInitList(GameDataChunk& chunk) {
    Script_SetGlobalCode(ReadGlobalScriptList(chunk));
    return !chunk.file->Failed();
}

bool ReadGameEndList(GameDataChunk& chunk) {
    g_GameData.gameEndCode = ReadGlobalScriptList(chunk);
    return !chunk.file->Failed();
}

bool ReadFeatures(GameDataChunk& chunk) {
    g_GameData.featureNames.clear();
    for (int32_t reference : ReadWordList(chunk)) {
        const char* name = chunk.file->String(uint32_t(reference));
        g_GameData.featureNames.emplace_back(name ? name : "");
    }
    return true;
}

// Sprites of the format-2 layout may take their frames from a sequence, built once they are read.
bool ReadSprites(GameDataChunk& chunk) {
    return Sprite_Load(chunk, g_GameData.version2) && (!g_GameData.version2 || Sequence_LoadSpriteSequences(chunk));
}

bool ReadFonts(GameDataChunk& chunk) { return Font_Load(chunk, g_GameData.formatVersion); }

bool ReadSounds(GameDataChunk& chunk) { return Audio_Load(*chunk.file, chunk.offset, chunk.length); }
// The group table exists only while audio is on (the audio engine is bound to these switches only
// later, when the game is prepared); without it every sound falls into group 0.
bool ReadAudioGroups(GameDataChunk& chunk) {
    return g_RunnerSettings.noAudio || !g_GameOptions.audioGroupsEnabled ||
           AudioGroup_Load(*chunk.file, chunk.offset, chunk.length);
}
bool ReadAudioData(GameDataChunk& chunk) { return Audio_WAVs(*chunk.file, chunk.offset, chunk.length, 0); }

// The layout pass over the bytecode, which only a game without compiled code has.
bool ReadCode(GameDataChunk& chunk) {
    if (!VM_CodeRecords.image) return true;
    if (!CodeRecords_Load(*chunk.file)) chunk.file->Fail();
    return !chunk.file->Failed();
}

bool ReportNineSlice(GameDataChunk&) {
    g_DebugConsole->Output("Nine-slice resource type not handled yet\n");
    return true;
}

struct ChunkReaderEntry {
    uint32_t tag;
    ChunkReader reader;  // null: nothing to read here, or read by a part of the runner not in this build
};

// Every tag the walk knows, with its reader. "EXTN", "STRG" and "VARI" were read by the header
// pass; "CODE" is laid out only when no compiled game is linked.
const ChunkReaderEntry kChunkReaders[] = {
    {ChunkTag("GEN8"), GameData_ReadGeneral},
    {ChunkTag("OPTN"), GameOptions_Load},
    {ChunkTag("LANG"), Language_Load},
    {ChunkTag("EXTN"), nullptr},
    {ChunkTag("SOND"), ReadSounds},
    {ChunkTag("AGRP"), ReadAudioGroups},
    {ChunkTag("SPRT"), ReadSprites},
    {ChunkTag("BGND"), Background_Load},
    {ChunkTag("PATH"), Path_Load},
    {ChunkTag("SCPT"), Script_Load},
    {ChunkTag("GLOB"), ReadGlobalInitList},
    {ChunkTag("GMEN"), ReadGameEndList},
    {ChunkTag("FEAT"), ReadFeatures},
    {ChunkTag("TPAG"), TexturePageEntry_LoadChunk},
    {ChunkTag("SHDR"), Shader_Load},
    {ChunkTag("FONT"), ReadFonts},
    {ChunkTag("TMLN"), TimeLine_Load},
    {ChunkTag("OBJT"), Object_Load},
    {ChunkTag("ACRV"), AnimCurve_Load},
    {ChunkTag("SEQN"), Sequence_Load},
    {ChunkTag("TAGS"), TagManager_Load},
    {ChunkTag("FEDS"), Effects_LoadChunk},
    {ChunkTag("PSEM"), ParticleEmitterAsset_Load},
    {ChunkTag("PSYS"), ParticleSystemAsset_Load},
    {ChunkTag("ROOM"), Room_LoadChunk},
    {ChunkTag("TGIN"), TextureGroup_LoadChunk},
    {ChunkTag("TXTR"), Texture_LoadChunk},
    {ChunkTag("AUDO"), ReadAudioData},
    {ChunkTag("EMBI"), EmbeddedImage_Load},
    {ChunkTag("CODE"), ReadCode},
    {ChunkTag("FUNC"), Code_ResolveFunctionChunk},
    {ChunkTag("NINE"), ReportNineSlice},
    {ChunkTag("STRG"), nullptr},
    {ChunkTag("VARI"), nullptr},
    {ChunkTag("DAFL"), nullptr},
    {ChunkTag("HELP"), nullptr},
    {ChunkTag("RASP"), nullptr},
    {ChunkTag("PSPS"), nullptr},
    {ChunkTag("STAT"), nullptr},
};

const ChunkReaderEntry* FindReader(uint32_t tag) {
    for (const ChunkReaderEntry& entry : kChunkReaders) {
        if (entry.tag == tag) return &entry;
    }
    return nullptr;
}

// The container's own header: the tag "FORM" (in either byte order) and the size of everything
// after the first 8 bytes.
bool FormHeaderValid(GameDataView& file) {
    if (!file.Contains(0, 8)) return false;
    const uint32_t tag = file.U32(0);
    return (tag == ChunkTag("FORM") || tag == ChunkTag("MROF")) && uint64_t(file.U32(4)) + 8 == file.Size();
}

void ReadHeaderPassChunk(GameDataChunk& chunk) {
    GameDataState& g = g_GameData;
    const uint32_t tag = chunk.tag;
    if (tag == ChunkTag("STRG")) {
        StartupLog->Output("ID_STRG\n");
        g.stringCount = chunk.TableCount(0);
        g.stringTableOffset = chunk.offset + 4;
        VM_CodeRecords.stringCount = g.stringCount;
        VM_CodeRecords.stringOffsetsAt = g.stringTableOffset;
    } else if (tag == ChunkTag("CODE")) {
        StartupLog->Output("Code_Load()\n");
        g.hasCodeChunk = true;
        // Without a compiled game the records are the game's code.
        if (!Code_LinkTable) {
            VM_CodeRecords.count = chunk.TableCount(0);
            VM_CodeRecords.offsetsAt = chunk.offset + 4;
            Code_Count = int32_t(VM_CodeRecords.count);
        }
    } else if (tag == ChunkTag("VARI")) {
        StartupLog->Output("VARI_Load()\n");
        Code_ResolveVariableChunk(chunk);
        g.variableChunkOffset = chunk.offset;
        g.variableChunkWords = chunk.length / 4;
    } else if (tag == ChunkTag("EXTN")) {
        Extension_LoadPackages(chunk);
        Extension_LoadLibraries();
    } else if (tag == ChunkTag("GEN7") || tag == ChunkTag("GEN8") || tag == ChunkTag("GENL")) {
        StartupLog->Output("Get Header Information\n");
        GameData_ReadHeader(chunk);
    }
}

bool WalkChunks(GameDataView& file) {
    bool result = true;
    Background_Clear();
    uint64_t at = 8;
    // Readers patch the image and fill tables once: a chunk met a second time would patch words
    // that already hold ids, or load its tables over the first ones.
    std::vector<uint32_t> seen;
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        const ChunkTagName name = ChunkTagText(chunk.tag);
        const char* tag = name.text;
        StartupLog->Output("Process Chunk: %s   %u  (%4.2fMB)\n", tag, chunk.length, double(float(chunk.length) / 1048576.0f));
        if (std::find(seen.begin(), seen.end(), chunk.tag) != seen.end()) {
            g_DebugConsole->Output("Chunk %s appears more than once\n", tag);
            return false;
        }
        seen.push_back(chunk.tag);
        if (chunk.length == 0) continue;
        const ChunkReaderEntry* entry = FindReader(chunk.tag);
        if (!entry) {
            g_DebugConsole->Output("unknown Chunk %s:%d\n", tag, int32_t(chunk.tag));
            result = false;
        } else if (entry->reader) {
            entry->reader(chunk);
        }
        if (file.Failed()) {
            g_DebugConsole->Output("The game file %s is damaged: the chunk %s could not be read (a count, offset or "
                                   "text in it points past the end of the file)\n", g_GameFilePath.c_str(), tag);
            return false;
        }
    }
    // A chunk header or payload that runs past the end of the file.
    if (file.Failed()) g_DebugConsole->Output("The data file ends inside a chunk\n");
    return result && !file.Failed();
}

}  // namespace

void GameData_Prepass(uint8_t* image, uint32_t size) {
    GameDataView file(image, size);
    if (!FormHeaderValid(file)) {
        Error_Report("Error attempting to load wad file with unexpected size %d szFORM %d\n", int32_t(size),
                     file.Contains(0, 8) ? int32_t(file.U32(4)) : 0);
        g_GameData.corrupt = true;
        return;
    }
    CodeRecords_Clear();
    uint64_t at = 8;
    for (GameDataChunk chunk; file.NextChunk(&at, &chunk);) {
        if (chunk.length != 0) ReadHeaderPassChunk(chunk);
    }
    if (file.Failed()) g_GameData.corrupt = true;
    if (!Code_LinkTable && g_GameData.hasCodeChunk) {
        VM_CodeRecords.image = image;
        VM_CodeRecords.size = size;
        VM_CodeRecords.version15 = g_GameData.version15;
    }
}

bool LoadGameData() {
    StartupLog->Output("LoadGameData()\n");
    if (!GameData_LoadChunks(g_GameData.image, g_GameData.size)) return false;
    GC_StartThread();
    return true;
}

bool GameData_LoadChunks(uint8_t* image, uint32_t size) {
    if (!image) return false;
    StartupLog->Output("initialise everything! %p, %u\n", static_cast<void*>(image), size);

    Script_Init();
    TimeLine_InitTable();
    TagManager_Init();
    Object_InitTable();
    Room_Init();
    Sprite_Init();
    InstanceSkeleton_Init();
    Font_Reset();
    Language_Free();
    Camera_ResetForGameData();
    Camera_ClearViewCache();
    Path_FreeAll();
    GameOptions_Reset();

    LinkTable_BindGlobalVariables();

    g_GC.allocationGeneration = GC_LOAD_GENERATION;
    GameData_CreateGlobalObject();

    // A file whose size disagrees with its own header, or whose header pass met damage, is not
    // walked: nothing in it can be trusted.
    GameDataView file(image, size);
    bool result = !g_GameData.corrupt && FormHeaderValid(file);
    if (result && size > 8) result = WalkChunks(file);
    if (result) Room_CreateViewCameras();
    Font_FindSDFShader();
    GR_Texture_Find_Fallback_Image();
    ParticleShapes_FindImages();
    if (result) result = Room_CheckOrder();

    LinkTable_ResolveReferences();
    g_GC.allocationGeneration = 0;
    return result;
}

void GameData_CreateGlobalObject() {
    const int32_t allocationGeneration = g_GC.allocationGeneration;
    g_GC.allocationGeneration = GC_LOAD_GENERATION;
    const int32_t globals = Variable_GlobalCount();
    const int32_t instances = Variable_InstanceCount();
    const uint32_t slots = uint32_t(globals > instances ? globals : instances);
    g_GlobalObject = TVObjectBase::Allocate(slots, VALUE_UNSET, OBJECT_KIND_STRUCT, true);
    g_GlobalObject->AddObject("ObjectContainer", GC_GetGlobalContainer(), 0);
    GC_Generations()[GC_LOAD_GENERATION].Remember(g_GlobalObject);
    g_GC.allocationGeneration = allocationGeneration;
}
