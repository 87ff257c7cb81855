#pragma once

#include "datafile/DataFileWriter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The chunks a game needs, each written in the data file's own layout.
namespace datafile {

struct GeneralHeader {
    uint8_t debugDisabled = 0;
    uint8_t formatVersion = 17;
    std::string fileName = "data";
    std::string configurationName = "Default";
    int32_t lastInstanceId = 100000;
    int32_t lastTileId = 10000000;
    int32_t gameId = 0;
    uint32_t guid[4] = {};
    std::string gameName = "game";
    int32_t majorVersion = 2;
    int32_t windowWidth = 640;
    int32_t windowHeight = 480;
    uint32_t infoFlags = 0;
    int32_t gameSpeed = 60;  // frames per second: the first word after the info flags
    std::string displayName = "Game";
    uint64_t activeTargets = 0;
    uint64_t functionClassifications = 0;
    uint32_t steamAppId = 0;
    uint32_t debuggerPort = 6502;
    std::vector<int32_t> roomOrder;
};
// "GEN8", with the fields that its format version has.
void WriteGeneralHeader(DataFileWriter& writer, const GeneralHeader& header);

// A chunk of a count followed by that many words ("GLOB", "GMEN").
void WriteWordList(DataFileWriter& writer, const char* tag, const std::vector<int32_t>& words);

struct ScriptDef {
    std::string name;
    int32_t codeIndex = 0;
    bool empty = false;  // a hole in the table
    bool constructor = false;  // a function that new may call: its code index carries the top bit
};
void WriteScripts(DataFileWriter& writer, const std::vector<ScriptDef>& scripts);

struct EventDef {
    int32_t type = 0;
    int32_t subtype = 0;
    int32_t codeIndex = 0;
};
struct ObjectDef {
    std::string name;
    bool empty = false;  // a hole in the table
    int32_t sprite = -1;
    bool visible = true;
    bool managed = false;
    bool solid = false;
    int32_t depth = 0;
    bool persistent = false;
    int32_t parent = -1;
    int32_t mask = -1;
    bool usesPhysics = false;
    // Shape 0 circle (points: centre, then a point on the rim), 1 box, 2 polygon (the points).
    bool sensor = false;
    int32_t shape = 0;
    float density = 0.5f, restitution = 0.1f;
    int32_t group = 0;
    float linearDamping = 0.1f, angularDamping = 0.1f, friction = 0.2f;
    bool awake = true, kinematic = false;
    std::vector<std::pair<float, float>> physicsPoints;
    std::vector<EventDef> events;
};
// "OBJT" in the record layout of the format version (physics block from version 6, friction,
// awake and kinematic from version 9); event lists as many as the highest event type needs.
void WriteObjects(DataFileWriter& writer, const std::vector<ObjectDef>& objects, uint8_t formatVersion);

struct MomentDef {
    int32_t step = 0;
    int32_t codeIndex = 0;
};
struct TimelineDef {
    std::string name;
    bool empty = false;  // a hole in the table
    std::vector<MomentDef> moments;  // in ascending step order
};
// "TMLN": per timeline its name and {step, action list} pairs.
void WriteTimelines(DataFileWriter& writer, const std::vector<TimelineDef>& timelines);

// A particle emitter asset with the particle type it emits; colours are 0xAABBGGRR.
struct ParticleEmitterDef {
    std::string name;
    bool enabled = true;
    int32_t mode = 0;  // 0 stream, 1 burst
    int32_t number = 1;
    int32_t distribution = 0, shape = 0;
    float centreX = 0, centreY = 0, width = 0, height = 0;
    int32_t sprite = -1, particleShape = 0;
    float frame = 0;
    bool animate = true;
    int32_t stretch = 0, random = 0;
    uint32_t colour[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    int32_t additive = 0;
    float lifeMin = 100, lifeMax = 100;
    float xscale = 1, yscale = 1;
    float size[4] = {1, 1, 0, 0};         // min, max, incr, wiggle
    float speed[4] = {0, 0, 0, 0};
    float gravityAmount = 0, gravityDirection = 270;
    float direction[4] = {0, 0, 0, 0};
    float orientation[4] = {0, 0, 0, 0};
    int32_t orientationRelative = 0;
    int32_t deathType = 0, deathNumber = 0, stepType = 0, stepNumber = 0;
};
// "PSEM": an unread word, then the emitter records.
void WriteParticleEmitters(DataFileWriter& writer, const std::vector<ParticleEmitterDef>& emitters);

struct ParticleSystemDef {
    std::string name;
    int32_t xorigin = 0, yorigin = 0;
    int32_t drawOrder = 0;  // 0 oldest first, 1 newest first
    std::vector<int32_t> emitters;
};
// "PSYS": an unread word, then the system records with their emitter indices.
void WriteParticleSystems(DataFileWriter& writer, const std::vector<ParticleSystemDef>& systems);

struct PathPointDef {
    float x = 0, y = 0;
    float speed = 100;
};
struct PathDef {
    bool empty = false;  // a hole in the table
    std::string name;
    int32_t kind = 0;  // 0 straight, 1 smooth
    int32_t closed = 1;
    int32_t precision = 4;
    std::vector<PathPointDef> points;
};
// "PATH": the path records, each with its name, kind, closed flag, precision and points.
void WritePaths(DataFileWriter& writer, const std::vector<PathDef>& paths);

struct CurvePointDef {
    float posx = 0, value = 0;
    float inHandleX = 0, inHandleY = 0, outHandleX = 0, outHandleY = 0;
};
struct CurveChannelDef {
    std::string name;
    int32_t type = 0;  // 0 linear, 1 catmull-rom, 2 bezier
    int32_t iterations = 16;
    std::vector<CurvePointDef> points;
};
struct AnimCurveDef {
    std::string name;
    std::vector<CurveChannelDef> channels;
};
// "ACRV": an unread word, then the curve records with their channels and points back to back.
void WriteAnimCurves(DataFileWriter& writer, const std::vector<AnimCurveDef>& curves);

// One field of a sequence channel record: a word, or a text written as its string reference (an
// empty text as the reference 0).
struct SequenceFieldDef {
    uint32_t word = 0;
    bool isText = false;
    std::string text;

    static SequenceFieldDef Word(uint32_t value) { return {value, false, {}}; }
    static SequenceFieldDef Real(float value);
    static SequenceFieldDef Text(std::string value) { return {0, true, std::move(value)}; }
};
// A channel record: its number, the fields its track kind lays out after it, and for real and
// colour keys whose embedded-curve flag is set, the curve body that follows.
struct SequenceChannelDef {
    int32_t channel = 0;
    std::vector<SequenceFieldDef> fields;
    bool hasCurve = false;
    std::vector<CurveChannelDef> curve;
};
struct SequenceKeyframeDef {
    float frame = 0, length = 1;
    int32_t stretch = 0, disabled = 0;
    std::vector<SequenceChannelDef> channels;
};
struct SequenceTrackDef {
    std::string model;  // the kind name; written after two prefix characters, none when empty
    std::string name;
    int32_t subType = 0, traits = 0, creation = 0;
    std::vector<std::pair<int32_t, int32_t>> tags;  // kind, and the target track id of a link
    std::vector<std::vector<CurveChannelDef>> ownCurves;  // "OVAnimCurve" resources
    std::vector<SequenceTrackDef> children;
    int32_t interpolation = 0;  // real and colour tracks
    std::vector<SequenceKeyframeDef> keyframes;
};
struct SequenceDef {
    bool empty = false;  // a hole in the table: the record offset 0
    std::string name;
    int32_t loopmode = 0;
    float playbackSpeed = 30;
    int32_t playbackSpeedType = 0;
    float length = 60;
    int32_t xorigin = 0, yorigin = 0;
    float volume = 1;
    // Channel fields: a message count and the messages; a moment's event count and its function.
    std::vector<SequenceKeyframeDef> messageKeyframes;
    std::vector<SequenceTrackDef> tracks;
    std::vector<std::pair<int32_t, std::string>> eventFunctions;  // event id, function name
    std::vector<SequenceKeyframeDef> momentKeyframes;
};
// "SEQN": an unread word, then the sequence records with their tracks, each track's tags, own
// curves, sub-tracks and keyframe section as its kind lays it out.
void WriteSequences(DataFileWriter& writer, const std::vector<SequenceDef>& sequences);

struct AssetTagsDef {
    uint32_t kind = 0;
    uint32_t index = 0;
    std::vector<std::string> tags;
};
struct TagsDef {
    uint32_t version = 1;
    std::vector<std::string> tags;
    std::vector<AssetTagsDef> assets;
};
// "TAGS": the tag texts, then per asset its key (kind in the top 8 bits, index in the low 24) and
// its tags, every text a reference into the string table.
void WriteTags(DataFileWriter& writer, const TagsDef& tags);

struct EffectInfoDef {
    std::string name;
    std::string info;  // JSON text
};
// "FEDS": a word the runner does not read, then per effect type its name and its info text, both
// references into the string table.
void WriteEffects(DataFileWriter& writer, const std::vector<EffectInfoDef>& effects);

struct RoomInstanceDef {
    int32_t x = 0, y = 0;
    int32_t object = 0;
    int32_t id = 100001;
    int32_t creationCode = -1;
    float xscale = 1, yscale = 1, imageSpeed = 1;
    int32_t imageIndex = 0;
    uint32_t colour = 0xffffffff;
    float angle = 0;
    int32_t preCreateCode = -1;
};
struct RoomBackgroundDef {
    bool visible = false, foreground = false;
    int32_t index = -1;
    int32_t x = 0, y = 0;
    bool htiled = true, vtiled = true;
    int32_t hspeed = 0, vspeed = 0;
    bool stretch = false;
};
struct RoomViewDef {
    bool visible = false;
    int32_t viewX = 0, viewY = 0, viewW = 640, viewH = 480;
    int32_t portX = 0, portY = 0, portW = 640, portH = 480;
    int32_t borderH = 32, borderV = 32, speedH = -1, speedV = -1;
    int32_t followObject = -1;
};
struct RoomTileDef {
    int32_t x = 0, y = 0, background = 0;
    int32_t sourceLeft = 0, sourceTop = 0, width = 16, height = 16;
    int32_t depth = 0, id = 10000001;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xffffffff;
};
// An effect property of a layer: type 0 number, 1 colour ("#AARRGGBB"), 2 text.
struct LayerPropertyDef {
    int32_t type = 0;
    std::string name;
    std::string value;
};
// A sprite, sequence or particle system placed on an assets layer. Sprites and sequences write
// every field; particle systems the name, asset, position, scales, colour and angle.
struct LayerAssetDef {
    std::string name;
    int32_t asset = 0;
    int32_t x = 0, y = 0;
    float xscale = 1, yscale = 1;
    uint32_t colour = 0xffffffff;
    float speed = 1;  // image speed or speed scale
    int32_t speedType = 0;
    float position = 0;  // image index or head position
    float angle = 0;
};
// A layer of a room record; the fields of its type are written after the effect properties.
struct RoomLayerDef {
    enum Type : int32_t { BACKGROUND = 1, INSTANCES = 2, ASSETS = 3, TILES = 4, NONE = 5, EFFECT = 6 };
    std::string name;
    int32_t id = 0;
    int32_t type = INSTANCES;
    int32_t depth = 0;
    float x = 0, y = 0, hspeed = 0, vspeed = 0;
    bool visible = true;
    bool effectEnabled = true;
    std::string effectType;  // empty: no effect
    std::vector<LayerPropertyDef> properties;
    // Background layers.
    bool backgroundVisible = true, foreground = false;
    int32_t sprite = -1;
    bool htiled = false, vtiled = false, stretch = false;
    uint32_t colour = 0xffffffff;
    float imageIndex = 0, imageSpeed = 1;
    int32_t speedType = 0;
    // Instances layers.
    std::vector<int32_t> instances;
    // Assets layers.
    std::vector<LayerAssetDef> sprites, sequences, particleSystems;
    // Tiles layers: cells row by row, width x height of them.
    int32_t tileSet = -1, tilesWide = 0, tilesHigh = 0;
    std::vector<uint32_t> cells;
};
struct RoomDef {
    std::string name;
    std::string caption;
    bool empty = false;
    int32_t width = 640, height = 480, speed = 60;
    bool persistent = false;
    uint32_t colour = 0;
    bool showColour = true;
    int32_t creationCode = -1;
    uint32_t flags = 0;
    std::vector<RoomBackgroundDef> backgrounds;
    std::vector<RoomViewDef> views;
    std::vector<RoomInstanceDef> instances;
    std::vector<RoomTileDef> tiles;
    // A room with layers declares record format version 2 in the upper half of its flags, one with
    // a sequence list version 3.
    std::vector<RoomLayerDef> layers;
    bool physicsWorld = false;
    float gravityX = 0, gravityY = 10, pixelsToMetres = 0.1f;
    // The sequences of the room's "Sequence" layer: a count and the sequence indices.
    std::vector<int32_t> sequences;
};
// "ROOM": records with their background, view, instance, tile and layer tables.
void WriteRooms(DataFileWriter& writer, const std::vector<RoomDef>& rooms);

struct TileSetDef {
    std::string name;
    bool empty = false;  // a hole in the table
    bool transparent = false, smooth = false, preload = false;
    int32_t pageEntry = -1;  // index into the places WriteTexturePageEntries returned; -1 for none
    int32_t version = 2;     // the tile fields are written from version 2
    int32_t tileWidth = 16, tileHeight = 16;
    int32_t tileHSeparator = 0, tileVSeparator = 0;
    int32_t tileColumns = 1;
    int32_t frameCount = 1;
    int32_t tileCount = 0;
    int64_t frameLength = 0;      // microseconds
    std::vector<uint32_t> frames;  // tileCount x frameCount words
};
// "BGND": a count, the record offsets, then the tile-set records.
void WriteTileSets(DataFileWriter& writer, const std::vector<TileSetDef>& tileSets, const std::vector<Ref>& pageEntries);

// Bits of the options word (newer layout) that the runner reads.
inline constexpr uint32_t OPTION_FULLSCREEN = 1u << 0;
inline constexpr uint32_t OPTION_AUDIO = 1u << 2;  // the audio engine starts, audio groups load
inline constexpr uint32_t OPTION_SHOW_CURSOR = 1u << 4;
inline constexpr uint32_t OPTION_ALT_ENTER_FULLSCREEN = 1u << 9;
inline constexpr uint32_t OPTION_PAUSE_WHEN_INACTIVE = 1u << 15;
inline constexpr uint32_t OPTION_ERRORS_ABORT = 1u << 21;
inline constexpr uint32_t OPTION_WHOLE_PIXEL_COLLISION = 1u << 27;
inline constexpr uint32_t OPTION_FILE_SANDBOX_OFF = 1u << 28;
inline constexpr uint32_t OPTION_ARRAY_COPY_ON_WRITE = 1u << 29;

// Bits of the header's feature mask (the builtin families the game uses) that the runner reads.
inline constexpr uint64_t FEATURE_XINPUT_PADS = uint64_t(1) << 2;       // pads 0-3 are read
inline constexpr uint64_t FEATURE_COLLISION_PAIRS = uint64_t(1) << 57;  // the collision pair set is built

struct OptionsDef {
    bool newLayout = true;
    // Test fixtures keep only the cursor shown, so that no audio device opens for them; a game
    // names its options (the game-data tool's "options" list).
    uint32_t optionBits = OPTION_SHOW_CURSOR;
    std::vector<std::pair<std::string, std::string>> constants;
    // The colour the window is cleared with, 0xBBGGRR (newer layout only).
    uint32_t windowColour = 0xffffff;
};
// "OPTN" in the newer layout (marker -1, version 2, option bits) or the older one-word-per-option
// layout (only show cursor set).
void WriteOptions(DataFileWriter& writer, const OptionsDef& options);

struct NineSliceDef {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool enabled = true;
    int32_t tileModes[5] = {};
};
struct SpriteDef {
    std::string name;
    bool empty = false;  // a hole in the table
    int32_t width = 16, height = 16;
    int32_t bboxLeft = 0, bboxTop = 0, bboxRight = 15, bboxBottom = 15;
    bool transparent = true, smooth = false, preload = true;
    int32_t bboxMode = 0;
    int32_t collisionKind = 0;  // 1 precise, 2 rotated rectangle
    int32_t originX = 0, originY = 0;
    bool extended = true;  // the extended layout; else the plain one
    bool plainCountWord = false;  // plain layout: a frame count of 0, then the count in a word
    int32_t version = 3;   // of an extended record
    int32_t type = 0;      // of an extended record; only bitmap sprites carry frames and masks
    float playbackSpeed = 30;
    int32_t playbackSpeedType = 0;
    int32_t frameCount = 1;  // frame list entries
    // Per frame, an index into the page entries given to WriteSprites; frames past the list, or
    // with -1, are written without one.
    std::vector<int32_t> frameEntries;
    std::vector<std::vector<uint8_t>> masks;
    bool hasNineSlice = false;
    NineSliceDef nineSlice;
    bool hasSequence = false;  // a sequence record (a skipped word, then `sequence`) under version 2 or 3
    SequenceDef sequence;
    // Vector sprites (type 1): the format word; from 8 on, frameEntries name their page entries;
    // then the payload.
    // Skeleton sprites (type 2): frameEntries are the atlas pages' entries, then the skeleton data
    // of this version with its two texts (scrambled as written) and, for versions 2 and 3, one page
    // record per entry.
    int32_t payloadVersion = 8;
    std::vector<uint8_t> vectorPayload;  // after the page entries (VectorPayloadBytes)
    std::string skeletonJson = "{}", skeletonAtlas;
};
// "SPRT": the records in the plain layout or the extended one; format2 writes the fields of
// version-2 games (speeds, sequence and nine-slice words, the frame-count word). pageEntries are
// the places WriteTexturePageEntries returned, which frameEntries index.
void WriteSprites(DataFileWriter& writer, const std::vector<SpriteDef>& sprites, bool format2 = true,
                  const std::vector<Ref>& pageEntries = {});
// A mask in the data file's bit layout from rows of text, '#' solid: rows of (width + 7) / 8
// bytes, the leftmost pixel in the high bit.
std::vector<uint8_t> MaskFromRows(const std::vector<std::string>& rows);

// A place in a code's words that names a variable or a function, by the index of the
// instruction's word.
struct CodeReference {
    std::string name;
    uint32_t word = 0;
};
struct CodeDef {
    std::string name;
    std::vector<uint32_t> words;  // the bytecode
    // Version 15 and later: the record's locals count, argument count (13 bits), code flags (3
    // bits) and start offset of its function within the bytecode.
    uint16_t localsCount = 0;
    uint16_t argumentCount = 0;
    uint16_t flags = 0;
    uint32_t startOffset = 0;
    // Version 15 and later: the index of an earlier entry whose words this one shares (its own
    // words are then not written), or -1.
    int32_t sharesEntry = -1;
    // The instructions whose operands name variables and functions: the writer lays them as the
    // reference chains of "VARI" and "FUNC".
    std::vector<CodeReference> variables;
    std::vector<CodeReference> functions;
    // For the debug-symbol file: (instruction offset, source position) pairs in offset order, and
    // the source text (none when absent).
    std::vector<std::pair<int32_t, int32_t>> debugEntries;
    std::optional<std::string> sourceText;
};
// "CODE" in the format version's record layout; returns where each code's bytecode starts, so
// that reference chains can point into it.
std::vector<Ref> WriteCode(DataFileWriter& writer, const std::vector<CodeDef>& code, uint8_t formatVersion);

// The debug-symbol file's chunks for the code, by code index: "DBGI" (u32 n, n u32 record indices,
// u32 m, m u32 record offsets, then the records: a u32 word count and the (offset, position)
// pairs) for the code with debug entries, "SCPT" (u32 n, n u32 offsets of text records: u32
// length, the text, a zero byte; 0 for none) for the code with a source text.
void WriteDebugSymbols(DataFileWriter& writer, const std::vector<CodeDef>& code);

struct ReferenceDef {
    std::string name;
    uint32_t occurrences = 0;
    Ref firstAddress;  // a chunk of -1 writes 0
};
// "VARI": version 15 and later a 12-byte head and 20-byte entries, before that 12-byte entries.
void WriteVariables(DataFileWriter& writer, const std::vector<ReferenceDef>& variables, int32_t globalCount,
                    int32_t instanceCount, int32_t maxLocals, uint8_t formatVersion);
// "FUNC": version 15 and later a count, the entries and an empty code-locals section; before that
// the entries alone.
void WriteFunctions(DataFileWriter& writer, const std::vector<ReferenceDef>& functions, uint8_t formatVersion);

// One "TPAG" record: the rectangle of a page that a frame, glyph or tile draws from.
struct PageEntryDef {
    int16_t x = 0, y = 0, width = 0, height = 0;
    int16_t xOffset = 0, yOffset = 0, cropWidth = 0, cropHeight = 0;
    int16_t originalWidth = 0, originalHeight = 0;
    int16_t texturePage = 0;
};
// "TPAG": a count, the record offsets, then the 22-byte records; returns where each record is.
std::vector<Ref> WriteTexturePageEntries(DataFileWriter& writer, const std::vector<PageEntryDef>& entries);

struct TexturePageDef {
    uint32_t flags = 0;  // bit 0: apply the global texture scale
    int32_t mipLevels = 0;
    std::vector<uint8_t> image;  // the embedded image; empty for a page kept in an external file
    int32_t width = 0, height = 0;  // read for external pages only
    int32_t fileIndex = 0;
};
// "TXTR": a count, the offsets of the 28-byte page records, then the records and the images.
void WriteTexturePages(DataFileWriter& writer, const std::vector<TexturePageDef>& pages);

struct TextureGroupDef {
    std::string name;
    std::string directory;  // empty: none (offset 0)
    std::string extension;
    int32_t loadType = 0;   // 0 in the data file, 1 on demand from external files
    std::vector<int32_t> textures;  // TXTR page numbers
    std::vector<int32_t> sprites, fonts, tilesets;
};
// "TGIN": version 1, a count, the offsets of the 32-byte group records, then the records, each
// followed by its four lists (a count and the entries).
void WriteTextureGroups(DataFileWriter& writer, const std::vector<TextureGroupDef>& groups, int32_t version = 1);

struct EmbeddedImageDef {
    std::string name;
    Ref entry;  // its "TPAG" record
};
// "EMBI": the version, a count, then {name, page entry} pairs.
void WriteEmbeddedImages(DataFileWriter& writer, const std::vector<EmbeddedImageDef>& images, uint32_t version = 1);

struct SoundDef {
    std::string name;
    bool empty = false;  // a hole in the table
    int32_t kind = 0;    // storage: 0 uncompressed WAV data of "AUDO"
    std::string fileName;
    float volume = 1;
    int32_t group = 0;
    int32_t audioIndex = -1;  // its entry of "AUDO"
};
// "SOND": a count, the record offsets, then the 36-byte sound records.
void WriteSounds(DataFileWriter& writer, const std::vector<SoundDef>& sounds);
// "AUDO": a count, the entry offsets, then each entry as its byte count and its bytes.
void WriteAudioEntries(DataFileWriter& writer, const std::vector<std::vector<uint8_t>>& entries);
// "AGRP": a count, the entry offsets, then each group's name reference (0 for an empty name).
void WriteAudioGroups(DataFileWriter& writer, const std::vector<std::string>& names);
// An "audiogroup%d.dat" image: the container header, then one "AUDO" chunk of the entries.
std::vector<uint8_t> AudioGroupFile(const std::vector<std::vector<uint8_t>>& entries);

struct ExtensionFunctionDef {
    std::string name, externalName;
    int32_t id = 0;         // the script sees id + 500000
    int32_t callKind = 12;
    int32_t resultKind = 2;  // 1 string, 2 number
    std::vector<int32_t> argumentKinds;
    bool anyArguments = false;  // written as the count -1, without kinds
};
struct ExtensionFileDef {
    std::string fileName, initFunction, finalFunction;
    int32_t kind = 1;
    std::vector<ExtensionFunctionDef> functions;
};
struct ExtensionOptionDef {
    std::string name;
    std::string value;  // Base64 text
    int32_t type = 2;   // 0 bool, 1 number, 2 string
};
struct ExtensionPackageDef {
    std::string tag, name, version, fourth;  // an empty text is written as no text
    std::vector<ExtensionFileDef> files;
    std::vector<ExtensionOptionDef> options;
};
// "EXTN": the packages with their files, functions and options.
void WriteExtensions(DataFileWriter& writer, const std::vector<ExtensionPackageDef>& packages);

struct FontGlyphDef {
    uint16_t character = 0;
    int16_t x = 0, y = 0, width = 0, height = 0;  // the glyph's image on the font's page entry
    int16_t shift = 0;   // pen advance
    int16_t offset = 0;  // from the pen to the image's left edge
    std::vector<std::pair<uint16_t, int16_t>> kerning;  // {preceding character, amount}, ascending
};
struct FontDef {
    std::string name, typeface;
    bool empty = false;  // a hole in the table
    float size = 12;
    bool bold = false, italic = false;
    int32_t first = 32, last = 128;
    int32_t charset = 0, antialias = 1;
    int32_t pageEntry = -1;  // index into the page entries given to WriteFonts
    float scaleX = 1, scaleY = 1;
    int32_t ascenderOffset = 0, ascender = 0, sdfSpread = 0, lineHeight = 0;
    std::vector<FontGlyphDef> glyphs;  // in ascending character order
};
// "FONT" in the record layout of format version 17 and later.
void WriteFonts(DataFileWriter& writer, const std::vector<FontDef>& fonts, const std::vector<Ref>& pageEntries);

struct ShaderDef {
    std::string name;
    bool empty = false;  // a hole in the table
    int32_t type = 0;
    std::vector<uint8_t> vertexBlob, pixelBlob;  // empty: absent
    std::vector<std::string> attributes;
};
// "SHDR": records of name, type, the two blobs and the attribute names, without the extended tail.
void WriteShaders(DataFileWriter& writer, const std::vector<ShaderDef>& shaders);

}  // namespace datafile
