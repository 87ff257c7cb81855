/*
 * Turns plain definition structs into the chunk payloads of a data file, with fields appended
 * strictly in layout order, so the order of the calls is the format. Tables mostly go through
 * WriteRecordList, which reserves a row of offset slots and points each at its record as that
 * record is written; nested tables repeat the pattern inside the same chunk. Format versions, type
 * fields and flags in the definitions decide which fields exist. WriteTexturePageEntries returns
 * the places of its records, and the sprite, font and tile set writers take such a list to refer
 * to them by index.
 */
#include "datafile/GameChunks.h"

#include "sprites/SkeletonScramble.h"

#include <algorithm>
#include <concepts>
#include <cstring>
#include <utility>

namespace datafile {

namespace {

// Where the room order begins in a general header of that format version.
uint32_t RoomOrderOffset(uint8_t version) {
    // From version 10 on, each step is the size of the field which that version adds: 4 bytes
    // bring 100 to 104, 8 bytes bring it to 112, 8 more to 120, then 4 each to 124 and 128.
    if (version < 8) return 44;
    if (version < 10) return 100;
    static constexpr uint32_t kByVersion[] = {104, 112, 120, 124};
    return version < 14 ? kByVersion[version - 10] : 128;
}

// Fills with zero bytes up to a payload position. A payload already at or past it is left as it
// is.
void Pad(Chunk& chunk, uint32_t until) {
    while (chunk.Size() < until) chunk.U8(0);
}

// An asset definition that may stand for a hole in its table.
template <typename T>
concept MaybeEmpty = requires(const T& record) {
    { record.empty } -> std::same_as<const bool&>;
};

// A count and the offsets of its records, each written by write where its offset points. A hole
// keeps its index with a null offset.
template <typename T, typename Write>
void WriteRecordList(Chunk& c, const std::vector<T>& records, Write&& write) {
    // The slots are reserved in one row before the first record, so the offset table stays
    // contiguous even when write appends nested lists to the same chunk. The count includes holes:
    // of three records with the second empty, the count is 3, the second slot stays 0 and the
    // third record is still found at index 2.
    c.U32(uint32_t(records.size()));
    std::vector<uint32_t> slots;
    for (size_t i = 0; i < records.size(); ++i) slots.push_back(c.Reserve());
    for (size_t i = 0; i < records.size(); ++i) {
        // The test needs a bool member named empty. In std::string and std::vector empty is a
        // function, so lists of those give a record to an empty element too.
        if constexpr (MaybeEmpty<T>) {
            if (records[i].empty) continue;
        }
        c.SetRef(slots[i], c.Here());
        write(records[i]);
    }
}

}  // namespace

// Strings and sizes come first, then fields that depend on the format version, and the room order
// comes last. The two calls of Pad pin the parts that have a fixed offset.
void WriteGeneralHeader(DataFileWriter& writer, const GeneralHeader& h) {
    Chunk& c = writer.Add("GEN8");
    const uint8_t v = h.formatVersion;
    c.U8(h.debugDisabled).U8(v).U16(0);
    c.String(h.fileName).String(h.configurationName);
    c.I32(h.lastInstanceId).I32(h.lastTileId).I32(h.gameId);
    for (uint32_t word : h.guid) c.U32(word);
    c.String(h.gameName);
    if (v < 8) {
        // The room order takes the place of the major version in the oldest layout.
        c.U32(uint32_t(h.roomOrder.size()));
        for (int32_t room : h.roomOrder) c.I32(room);
        // The oldest layout ends with the room order; nothing below applies to it.
        return;
    }
    c.I32(h.majorVersion).U32(0).U32(0).U32(0);
    c.I32(h.windowWidth).I32(h.windowHeight).U32(h.infoFlags);
    c.I32(h.gameSpeed);
    // The versioned fields begin at 100 whatever the length of the fields above. Versions 8 and 9
    // have none of them, so there the room order begins here.
    Pad(c, 100);
    if (v >= 10) c.String(h.displayName);
    if (v >= 11) c.U64(h.activeTargets);
    if (v >= 12) c.U64(h.functionClassifications);
    if (v >= 13) c.U32(h.steamAppId);
    if (v >= 14) c.U32(h.debuggerPort);
    // With the fields above starting at 100, version 12 has reached 100 + 4 + 8 + 8 = 120, which
    // is the offset asked for. A new versioned field has to be matched in RoomOrderOffset, or the
    // two disagree.
    Pad(c, RoomOrderOffset(v));
    c.U32(uint32_t(h.roomOrder.size()));
    for (int32_t room : h.roomOrder) c.I32(room);
}

void WriteWordList(DataFileWriter& writer, const char* tag, const std::vector<int32_t>& words) {
    Chunk& c = writer.Add(tag);
    c.U32(uint32_t(words.size()));
    for (int32_t word : words) c.I32(word);
}

void WriteScripts(DataFileWriter& writer, const std::vector<ScriptDef>& scripts) {
    Chunk& c = writer.Add("SCPT");
    WriteRecordList(c, scripts, [&c](const ScriptDef& script) {
        // The top bit of the code word marks a constructor and the index sits below it: code 5 as
        // a constructor is 0x80000005.
        c.String(script.name).U32(uint32_t(script.codeIndex) | (script.constructor ? 0x80000000u : 0));
    });
}

namespace {

// An action list of one action, whose word at offset 32 is the code.
void WriteActionList(Chunk& c, int32_t codeIndex) {
    c.U32(1);
    const uint32_t actionSlot = c.Reserve();
    // The only action begins directly after its slot.
    c.SetRef(actionSlot, c.Here());
    // Eight zero words of 4 bytes put the code index at offset 32 of the action.
    for (int word = 0; word < 8; ++word) c.U32(0);
    c.I32(codeIndex);
}

// Writes a list of lists whose outer index is the event type. Types without events still need a
// list of their own to keep the later ones at their index: events of types 0 and 3 give four
// lists, with counts of zero for 1 and 2. No events at all give a bare zero count. An event type
// must not be negative, since no list would take it.
void WriteEventLists(Chunk& c, const std::vector<EventDef>& events) {
    int32_t types = 0;
    for (const EventDef& event : events) types = std::max(types, event.type + 1);
    c.U32(uint32_t(types));
    std::vector<uint32_t> listSlots;
    for (int32_t t = 0; t < types; ++t) listSlots.push_back(c.Reserve());
    for (int32_t t = 0; t < types; ++t) {
        // Events of one type keep the order they have in the definition.
        std::vector<const EventDef*> ofType;
        for (const EventDef& event : events) {
            if (event.type == t) ofType.push_back(&event);
        }
        c.SetRef(listSlots[size_t(t)], c.Here());
        c.U32(uint32_t(ofType.size()));
        std::vector<uint32_t> entrySlots;
        for (size_t e = 0; e < ofType.size(); ++e) entrySlots.push_back(c.Reserve());
        for (size_t e = 0; e < ofType.size(); ++e) {
            // An entry is its subtype followed at once by the action list, whose own slot lies
            // inside the entry.
            c.SetRef(entrySlots[e], c.Here());
            c.I32(ofType[e]->subtype);
            WriteActionList(c, ofType[e]->codeIndex);
        }
    }
}

}  // namespace

void WriteObjects(DataFileWriter& writer, const std::vector<ObjectDef>& objects, uint8_t formatVersion) {
    Chunk& c = writer.Add("OBJT");
    WriteRecordList(c, objects, [&](const ObjectDef& o) {
        c.String(o.name).I32(o.sprite).U32(o.visible).U32(o.managed).U32(o.solid).I32(o.depth);
        c.U32(o.persistent).I32(o.parent).I32(o.mask);
        // The physics block exists from version 6 on. Below that the event lists follow the mask
        // directly, so formatVersion must match the version the general header gives.
        if (formatVersion >= 6) {
            c.U32(o.usesPhysics).U32(o.sensor).I32(o.shape).F32(o.density).F32(o.restitution).I32(o.group);
            c.F32(o.linearDamping).F32(o.angularDamping);
            c.U32(uint32_t(o.physicsPoints.size()));
            // These three words lie between the point count and the points, so the loop over the
            // points has to stay after them.
            if (formatVersion >= 9) c.F32(o.friction).U32(o.awake).U32(o.kinematic);
            for (const auto& [x, y] : o.physicsPoints) c.F32(x).F32(y);
        }
        WriteEventLists(c, o.events);
    });
}

void WriteTimelines(DataFileWriter& writer, const std::vector<TimelineDef>& timelines) {
    Chunk& c = writer.Add("TMLN");
    WriteRecordList(c, timelines, [&](const TimelineDef& t) {
        c.String(t.name).U32(uint32_t(t.moments.size()));
        std::vector<uint32_t> listSlots;
        // Steps and slots alternate in one table of pairs. The action lists are written in a
        // second pass, once the table is complete.
        for (const MomentDef& moment : t.moments) {
            c.I32(moment.step);
            listSlots.push_back(c.Reserve());
        }
        for (size_t m = 0; m < t.moments.size(); ++m) {
            c.SetRef(listSlots[m], c.Here());
            WriteActionList(c, t.moments[m].codeIndex);
        }
    });
}

void WriteParticleEmitters(DataFileWriter& writer, const std::vector<ParticleEmitterDef>& emitters) {
    Chunk& c = writer.Add("PSEM");
    // This word precedes the record list, so the emitter count is at payload position 4 instead of
    // 0.
    c.U32(1);
    WriteRecordList(c, emitters, [&c](const ParticleEmitterDef& e) {
        // Writes count floats from a plain pointer, so the array passed must hold at least that
        // many.
        auto floats = [&c](const float* values, int count) {
            for (int i = 0; i < count; ++i) c.F32(values[i]);
        };
        c.String(e.name).I32(e.enabled ? 1 : 0).I32(e.mode).I32(e.number).I32(e.distribution).I32(e.shape);
        c.F32(e.centreX).F32(e.centreY).F32(e.width).F32(e.height).U32(0);
        c.I32(e.sprite).I32(e.particleShape).F32(e.frame).I32(e.animate ? 1 : 0).I32(e.stretch).I32(e.random);
        c.U32(e.colour[0]).U32(e.colour[1]).U32(e.colour[2]).I32(e.additive);
        c.F32(e.lifeMin).F32(e.lifeMax).F32(e.xscale).F32(e.yscale);
        floats(e.size, 4);
        floats(e.speed, 4);
        c.F32(e.gravityAmount).F32(e.gravityDirection);
        floats(e.direction, 4);
        floats(e.orientation, 4);
        c.I32(e.orientationRelative).I32(e.deathType).I32(e.deathNumber).I32(e.stepType).I32(e.stepNumber);
    });
}

void WriteParticleSystems(DataFileWriter& writer, const std::vector<ParticleSystemDef>& systems) {
    Chunk& c = writer.Add("PSYS");
    c.U32(1);
    WriteRecordList(c, systems, [&c](const ParticleSystemDef& s) {
        // The emitter numbers follow their count directly, as plain integers without a table of
        // offsets.
        c.String(s.name).I32(s.xorigin).I32(s.yorigin).I32(s.drawOrder).U32(uint32_t(s.emitters.size()));
        for (int32_t emitter : s.emitters) c.I32(emitter);
    });
}

void WritePaths(DataFileWriter& writer, const std::vector<PathDef>& paths) {
    Chunk& c = writer.Add("PATH");
    WriteRecordList(c, paths, [&c](const PathDef& p) {
        c.String(p.name).I32(p.kind).I32(p.closed).I32(p.precision).U32(uint32_t(p.points.size()));
        // The points are stored inline, 12 bytes each, so their count alone tells where the record
        // ends.
        for (const PathPointDef& point : p.points) c.F32(point.x).F32(point.y).F32(point.speed);
    });
}


// Keeps the bit pattern of the float, because WriteSequenceKeyframes writes any field that is not
// text as a raw word. For example 1.0 becomes 0x3F800000.
SequenceFieldDef SequenceFieldDef::Real(float value) {
    uint32_t word;
    std::memcpy(&word, &value, sizeof(word));
    return Word(word);
}

namespace {

// Empty text becomes a null reference. Calling String with it would instead pool an empty string
// and give an offset that is not null.
void WriteOptionalString(Chunk& c, const std::string& text) {
    if (text.empty()) {
        c.U32(0);
    } else {
        c.String(text);
    }
}

// Channels and points lie inline behind their counts, with no offset table. A point takes six
// floats, 24 bytes, so a channel of two points has 48 bytes after its count.
void WriteCurveChannels(Chunk& c, const std::vector<CurveChannelDef>& channels) {
    c.U32(uint32_t(channels.size()));
    for (const CurveChannelDef& channel : channels) {
        c.String(channel.name).I32(channel.type).I32(channel.iterations).U32(uint32_t(channel.points.size()));
        for (const CurvePointDef& p : channel.points) {
            c.F32(p.posx).F32(p.value).F32(p.inHandleX).F32(p.inHandleY).F32(p.outHandleX).F32(p.outHandleY);
        }
    }
}

// A curve body of a sequence: an unread word, then the channels.
void WriteCurveBody(Chunk& c, const std::vector<CurveChannelDef>& channels) {
    c.U32(0);
    WriteCurveChannels(c, channels);
}

// Shared by the message, moment and track keyframes. A keyframe holds its channels inline, and
// each channel is its number followed by its fields.
void WriteSequenceKeyframes(Chunk& c, const std::vector<SequenceKeyframeDef>& keyframes) {
    c.U32(uint32_t(keyframes.size()));
    for (const SequenceKeyframeDef& k : keyframes) {
        c.F32(k.frame).F32(k.length).I32(k.stretch).I32(k.disabled).U32(uint32_t(k.channels.size()));
        for (const SequenceChannelDef& channel : k.channels) {
            c.I32(channel.channel);
            for (const SequenceFieldDef& field : channel.fields) {
                // Either way the field takes four bytes: a string reference (null for empty text)
                // or the raw word.
                if (field.isText) {
                    WriteOptionalString(c, field.text);
                } else {
                    c.U32(field.word);
                }
            }
            // Nothing is written in its place when the flag is off, so hasCurve must agree with
            // what the fields before it tell a reader.
            if (channel.hasCurve) WriteCurveBody(c, channel.curve);
        }
    }
}

// Takes the model name without the "GM" prefix that WriteSequenceTrack adds. For the four names
// listed, a track ends after its children.
bool HasKeyframeSection(const std::string& model) {
    return model != "GroupTrack" && model != "ClipMaskTrack" && model != "ClipMask_Mask" && model != "ClipMask_Subject";
}

// Recursive: a track holds its children whole, each with its own tags, curves and keyframes. The
// three counts stand together at the front, and the contents follow in the same order as the
// counts.
void WriteSequenceTrack(Chunk& c, const SequenceTrackDef& t) {
    if (t.model.empty()) {
        c.U32(0);
    } else {
        // "RealTrack" is stored as "GMRealTrack". The comparisons further down use the short form,
        // so the definition must not carry the prefix.
        c.String("GM" + t.model);
    }
    WriteOptionalString(c, t.name);
    c.I32(t.subType).I32(t.traits).I32(t.creation);
    c.U32(uint32_t(t.tags.size())).U32(uint32_t(t.ownCurves.size())).U32(uint32_t(t.children.size()));
    for (const auto& [kind, target] : t.tags) {
        c.I32(kind);
        // Only a tag of kind 0 has a second word, so tags differ in length and can be read only in
        // sequence.
        if (kind == 0) c.I32(target);
    }
    for (const auto& curve : t.ownCurves) {
        c.String("OVAnimCurve");
        WriteCurveBody(c, curve);
    }
    // The children come before the parent's own interpolation and keyframes, so these two steps
    // cannot be swapped.
    for (const SequenceTrackDef& child : t.children) WriteSequenceTrack(c, child);
    // An empty model is not among the excluded names, so such a track still gets its keyframes.
    if (!HasKeyframeSection(t.model)) return;
    // The extra word exists for these two models only; in other tracks the keyframe count comes at
    // this place.
    if (t.model == "RealTrack" || t.model == "ColourTrack") c.I32(t.interpolation);
    WriteSequenceKeyframes(c, t.keyframes);
}

// The body of a sequence, used both for the records of "SEQN" and for a sequence stored within a
// sprite. It contains no offset table, only counts, so one missing word shifts everything after
// it. Message keyframes come before the tracks, moment keyframes after the event functions.
void WriteSequenceRecord(Chunk& c, const SequenceDef& s) {
    WriteOptionalString(c, s.name);
    c.I32(s.loopmode).F32(s.playbackSpeed).I32(s.playbackSpeedType).F32(s.length).I32(s.xorigin).I32(s.yorigin);
    c.F32(s.volume);
    WriteSequenceKeyframes(c, s.messageKeyframes);
    c.U32(uint32_t(s.tracks.size()));
    for (const SequenceTrackDef& track : s.tracks) WriteSequenceTrack(c, track);
    c.U32(uint32_t(s.eventFunctions.size()));
    for (const auto& [event, function] : s.eventFunctions) {
        c.I32(event);
        WriteOptionalString(c, function);
    }
    WriteSequenceKeyframes(c, s.momentKeyframes);
}

}  // namespace

void WriteAnimCurves(DataFileWriter& writer, const std::vector<AnimCurveDef>& curves) {
    Chunk& c = writer.Add("ACRV");
    // One zero word comes before the curve count, and each record has another between its name and
    // its channel count.
    c.U32(0);
    WriteRecordList(c, curves, [&c](const AnimCurveDef& curve) {
        c.String(curve.name).U32(0);
        WriteCurveChannels(c, curve.channels);
    });
}

void WriteSequences(DataFileWriter& writer, const std::vector<SequenceDef>& sequences) {
    Chunk& c = writer.Add("SEQN");
    c.U32(0);
    WriteRecordList(c, sequences, [&c](const SequenceDef& s) { WriteSequenceRecord(c, s); });
}

void WriteTags(DataFileWriter& writer, const TagsDef& tags) {
    Chunk& c = writer.Add("TAGS");
    c.U32(tags.version).U32(uint32_t(tags.tags.size()));
    for (const std::string& tag : tags.tags) c.String(tag);
    WriteRecordList(c, tags.assets, [&](const AssetTagsDef& asset) {
        // The kind takes the top 8 bits and the index the lower 24, so kind 1 with index 5 is
        // 0x01000005. The mask keeps a large or negative index from spilling into the kind.
        c.U32(asset.kind << 24 | (asset.index & 0xFFFFFF)).U32(uint32_t(asset.tags.size()));
        for (const std::string& tag : asset.tags) c.String(tag);
    });
}

void WriteEffects(DataFileWriter& writer, const std::vector<EffectInfoDef>& effects) {
    Chunk& c = writer.Add("FEDS");
    c.U32(1);
    WriteRecordList(c, effects, [&](const EffectInfoDef& e) { c.String(e.name).String(e.info); });
}

namespace {

// A table of the room record: its record list, placed where the room's slot points.
template <typename T, typename Write>
void WriteRoomTable(Chunk& c, uint32_t slot, const std::vector<T>& records, Write&& write) {
    // Even an empty table gets a place and a zero count here. Callers that want a null slot test
    // for emptiness before the call.
    c.SetRef(slot, c.Here());
    WriteRecordList(c, records, std::forward<Write>(write));
}

}  // namespace

namespace {

// A list {count; offsets} of asset records, each written by write; its place goes to slot.
void WriteAssetList(Chunk& c, uint32_t slot, const std::vector<LayerAssetDef>& assets, bool particle) {
    // The slot keeps the zero that Reserve wrote, so an empty list has a null offset.
    if (assets.empty()) return;
    WriteRoomTable(c, slot, assets, [&](const LayerAssetDef& a) {
        c.String(a.name).I32(a.asset).I32(a.x).I32(a.y).F32(a.xscale).F32(a.yscale).U32(a.colour);
        // Particle records leave out these three words, which makes them 8 words long instead of
        // 11.
        if (!particle) c.F32(a.speed).I32(a.speedType).F32(a.position);
        c.F32(a.angle);
    });
}

// The fields up to the properties are common to the layer types; the type then selects the body. A
// layer is written inline behind its header, and only the asset body has further offsets.
void WriteLayer(Chunk& c, const RoomLayerDef& l) {
    if (l.name.empty()) c.U32(0); else c.String(l.name);
    c.I32(l.id).I32(l.type).I32(l.depth).F32(l.x).F32(l.y).F32(l.hspeed).F32(l.vspeed);
    c.U32(l.visible).U32(l.effectEnabled);
    if (l.effectType.empty()) c.U32(0); else c.String(l.effectType);
    c.U32(uint32_t(l.properties.size()));
    for (const LayerPropertyDef& p : l.properties) c.I32(p.type).String(p.name).String(p.value);
    switch (l.type) {
        case RoomLayerDef::BACKGROUND:
            c.U32(l.backgroundVisible).U32(l.foreground).I32(l.sprite).U32(l.htiled).U32(l.vtiled).U32(l.stretch);
            c.U32(l.colour).F32(l.imageIndex).F32(l.imageSpeed).I32(l.speedType);
            break;
        case RoomLayerDef::INSTANCES:
            c.U32(uint32_t(l.instances.size()));
            for (int32_t id : l.instances) c.I32(id);
            break;
        case RoomLayerDef::ASSETS: {
            c.U32(0);  // no old-style tiles
            // The declarators are evaluated from left to right, so the slots lie in the order
            // sprites, sequences, particles. Reordering the names changes the layout.
            const uint32_t sprites = c.Reserve(), sequences = c.Reserve(), particles = c.Reserve();
            WriteAssetList(c, sprites, l.sprites, false);
            WriteAssetList(c, sequences, l.sequences, false);
            WriteAssetList(c, particles, l.particleSystems, true);
            break;
        }
        case RoomLayerDef::TILES:
            c.I32(l.tileSet).I32(l.tilesWide).I32(l.tilesHigh);
            // No cell count is written, so cells must hold tilesWide times tilesHigh values for a
            // reader to find the end.
            for (uint32_t cell : l.cells) c.U32(cell);
            break;
        // Another type ends after the common header, with no body.
        default:
            break;
    }
}

}  // namespace

void WriteRooms(DataFileWriter& writer, const std::vector<RoomDef>& rooms) {
    Chunk& c = writer.Add("ROOM");
    WriteRecordList(c, rooms, [&](const RoomDef& r) {
        c.String(r.name);
        if (r.caption.empty()) c.U32(0); else c.String(r.caption);
        c.I32(r.width).I32(r.height).I32(r.speed).U32(r.persistent).U32(r.colour).U32(r.showColour);
        // A room with sequences is marked 3, one with layers only 2, and one with neither 0.
        const uint32_t layerFormat = !r.sequences.empty() ? 3u : !r.layers.empty() ? 2u : 0u;
        // The mark replaces the upper half of the flags: flags 0x12345 in a room that has layers
        // but no sequences become 0x22345. Without a mark the flags are written whole.
        c.I32(r.creationCode).U32(layerFormat ? (r.flags & 0xffff) | layerFormat << 16 : r.flags);
        // The slots sit at fixed places in the record, while the tables they point to are written
        // after the last fixed field.
        const uint32_t backgrounds = c.Reserve();
        const uint32_t views = c.Reserve();
        const uint32_t instances = c.Reserve();
        const uint32_t tiles = c.Reserve();
        c.U32(r.physicsWorld);
        for (int word = 0; word < 4; ++word) c.U32(0);
        c.F32(r.gravityX).F32(r.gravityY).F32(r.pixelsToMetres);
        const uint32_t layers = c.Reserve();
        const uint32_t sequences = c.Reserve();
        // The four tables from here to the tiles are written even when empty, so their slots are
        // not null. The layer and sequence slots below stay zero when the room has none.
        WriteRoomTable(c, backgrounds, r.backgrounds, [&](const RoomBackgroundDef& b) {
            c.U32(b.visible).U32(b.foreground).I32(b.index).I32(b.x).I32(b.y).U32(b.htiled).U32(b.vtiled);
            c.I32(b.hspeed).I32(b.vspeed).U32(b.stretch);
        });
        WriteRoomTable(c, views, r.views, [&](const RoomViewDef& v) {
            c.U32(v.visible).I32(v.viewX).I32(v.viewY).I32(v.viewW).I32(v.viewH);
            c.I32(v.portX).I32(v.portY).I32(v.portW).I32(v.portH);
            c.I32(v.borderH).I32(v.borderV).I32(v.speedH).I32(v.speedV).I32(v.followObject);
        });
        WriteRoomTable(c, instances, r.instances, [&](const RoomInstanceDef& in) {
            c.I32(in.x).I32(in.y).I32(in.object).I32(in.id).I32(in.creationCode);
            c.F32(in.xscale).F32(in.yscale).F32(in.imageSpeed).I32(in.imageIndex).U32(in.colour).F32(in.angle);
            c.I32(in.preCreateCode);
        });
        WriteRoomTable(c, tiles, r.tiles, [&](const RoomTileDef& t) {
            c.I32(t.x).I32(t.y).I32(t.background).I32(t.sourceLeft).I32(t.sourceTop).I32(t.width).I32(t.height);
            c.I32(t.depth).I32(t.id).F32(t.xscale).F32(t.yscale).U32(t.colour);
        });
        if (!r.layers.empty()) WriteRoomTable(c, layers, r.layers, [&](const RoomLayerDef& l) { WriteLayer(c, l); });
        if (!r.sequences.empty()) {
            // Unlike the other tables of the room, this one holds plain numbers after its count,
            // not offsets of records.
            c.SetRef(sequences, c.Here());
            c.U32(uint32_t(r.sequences.size()));
            for (int32_t sequence : r.sequences) c.I32(sequence);
        }
    });
}

void WriteTileSets(DataFileWriter& writer, const std::vector<TileSetDef>& tileSets, const std::vector<Ref>& pageEntries) {
    Chunk& c = writer.Add("BGND");
    WriteRecordList(c, tileSets, [&](const TileSetDef& t) {
        c.String(t.name).U32(t.transparent).U32(t.smooth).U32(t.preload);
        // A negative index means no texture and gives a null offset. Otherwise the index must be
        // below the size of pageEntries.
        if (t.pageEntry >= 0) c.RefTo(pageEntries[size_t(t.pageEntry)]); else c.U32(0);
        c.I32(t.version);
        // This leaves the callback only: the record ends here and the list goes on with the next
        // tile set.
        if (t.version < 2) return;
        c.I32(t.tileWidth).I32(t.tileHeight).I32(t.tileHSeparator).I32(t.tileVSeparator).I32(t.tileColumns);
        c.I32(t.frameCount).I32(t.tileCount).U32(0).U64(uint64_t(t.frameLength));
        // The size of frames is not written, so the caller has to keep the counts above in step
        // with it.
        for (uint32_t frame : t.frames) c.U32(frame);
    });
}

void WriteOptions(DataFileWriter& writer, const OptionsDef& options) {
    Chunk& c = writer.Add("OPTN");
    // The new layout writes 24 bytes, pads to 36, adds two words up to 44, pads to 52 and adds two
    // more, so the constants begin at 60. The other layout is 140 bytes of words, zero except for
    // the one at offset 16, and its constants begin at 140.
    if (options.newLayout) {
        c.I32(-1).I32(2).U64(options.optionBits).I32(100).U32(options.windowColour);
        Pad(c, 36);
        c.I32(0).I32(0);
        Pad(c, 52);
        c.I32(0).I32(1);
    } else {
        for (uint32_t offset = 0; offset < 140; offset += 4) c.U32(offset == 16 ? 1 : 0);
    }
    c.U32(uint32_t(options.constants.size()));
    for (const auto& [name, value] : options.constants) c.String(name).String(value);
}

// Returns the place where the bytecode of each entry begins, in the order of code, so that
// instructions can be referred to later. An entry that shares another's bytecode returns the same
// place as that one.
std::vector<Ref> WriteCode(DataFileWriter& writer, const std::vector<CodeDef>& code, uint8_t formatVersion) {
    Chunk& c = writer.Add("CODE");
    c.U32(uint32_t(code.size()));
    std::vector<uint32_t> slots;
    for (size_t i = 0; i < code.size(); ++i) slots.push_back(c.Reserve());
    std::vector<Ref> starts;
    if (formatVersion >= 15) {
        // The bytecode of every entry first, then the records that point back at it.
        for (const CodeDef& entry : code) {
            // Only an entry already written can be shared, since its start must be known. A
            // reference to itself or to a later entry counts as not sharing, and the entry's own
            // words are written.
            const bool shares = entry.sharesEntry >= 0 && size_t(entry.sharesEntry) < starts.size();
            starts.push_back(shares ? starts[size_t(entry.sharesEntry)] : c.Here());
            if (!shares)
                for (uint32_t word : entry.words) c.U32(word);
        }
        for (size_t i = 0; i < code.size(); ++i) {
            const CodeDef& entry = code[i];
            // The same test as in the first pass, with i in the part of starts.size(). The length
            // is taken from the entry named, so sharesEntry should name the one that holds the
            // words, not another sharer.
            const size_t owner = entry.sharesEntry >= 0 && size_t(entry.sharesEntry) < i ? size_t(entry.sharesEntry) : i;
            c.SetRef(slots[i], c.Here());
            c.String(entry.name).U32(uint32_t(code[owner].words.size() * 4)).U16(entry.localsCount);
            // The lower 13 bits are the argument count and the top 3 the flags: 2 arguments with
            // flags 1 give 0x2002.
            c.U16(uint16_t((entry.argumentCount & 0x1fff) | (entry.flags << 13)));
            // The offset is relative to the word that holds it. The argument is evaluated before
            // the word is appended, so Size() is that word's own position: bytecode at 40 and the
            // word at 100 give -60. Both lie in this payload, so no fixup is needed.
            c.I32(int32_t(starts[i].position) - int32_t(c.Size())).U32(entry.startOffset);
        }
        return starts;
    }
    // In the older layout the bytecode directly follows the name and length of its record.
    // Sharing, start offsets, and the local and argument counts have no place in it.
    for (size_t i = 0; i < code.size(); ++i) {
        c.SetRef(slots[i], c.Here());
        c.String(code[i].name).U32(uint32_t(code[i].words.size() * 4));
        starts.push_back(c.Here());
        for (uint32_t word : code[i].words) c.U32(word);
    }
    return starts;
}

// Writes two chunks indexed like code: "DBGI" with pairs of offset and position, and "SCPT" with
// the source texts.
void WriteDebugSymbols(DataFileWriter& writer, const std::vector<CodeDef>& code) {
    constexpr uint32_t kNoRecord = 0xFFFFFFFFu;
    Chunk& dbgi = writer.Add("DBGI");
    dbgi.U32(uint32_t(code.size()));
    uint32_t records = 0;
    // Numbers only the entries that have debug data. With data in the first and third of three
    // entries the words are 0, 0xFFFFFFFF and 1, and records ends at 2.
    for (const CodeDef& entry : code) dbgi.U32(entry.debugEntries.empty() ? kNoRecord : records++);
    dbgi.U32(records);
    std::vector<uint32_t> recordSlots;
    for (uint32_t i = 0; i < records; ++i) recordSlots.push_back(dbgi.Reserve());
    size_t slot = 0;
    for (const CodeDef& entry : code) {
        if (entry.debugEntries.empty()) continue;
        // The slot number advances only for entries with data, in the same order as the numbering
        // above, so slot n belongs to record n.
        dbgi.SetRef(recordSlots[slot++], dbgi.Here());
        // The count is in words, not pairs: three entries are stored as 6.
        dbgi.U32(uint32_t(entry.debugEntries.size() * 2));
        for (const auto& [offset, position] : entry.debugEntries) dbgi.I32(offset).I32(position);
    }
    Chunk& scpt = writer.Add("SCPT");
    scpt.U32(uint32_t(code.size()));
    std::vector<uint32_t> textSlots;
    for (size_t i = 0; i < code.size(); ++i) textSlots.push_back(scpt.Reserve());
    for (size_t i = 0; i < code.size(); ++i) {
        // An entry without source text keeps a zero offset, and its index is still used up. A text
        // that is present but empty gets a record of length 0.
        if (!code[i].sourceText) continue;
        scpt.SetRef(textSlots[i], scpt.Here());
        const std::string& text = *code[i].sourceText;
        scpt.U32(uint32_t(text.size())).Bytes(text.data(), text.size()).U8(0);
        while (scpt.Size() % 4) scpt.U8(0);
    }
}

namespace {

// A chunk of -1, the default of Ref, stands for no address and is written as zero. It must not
// reach RefTo, as Build would use it as an index.
void WriteAddress(Chunk& c, const Ref& address) {
    if (address.chunk < 0) {
        c.U32(0);
    } else {
        c.RefTo(address);
    }
}

}  // namespace

void WriteVariables(DataFileWriter& writer, const std::vector<ReferenceDef>& variables, int32_t globalCount,
                    int32_t instanceCount, int32_t maxLocals, uint8_t formatVersion) {
    Chunk& c = writer.Add("VARI");
    // From version 15 three counts come first and a record has five words; before that there are
    // no counts and a record has three. Neither layout stores the number of records, so it follows
    // from the chunk size: three variables in the newer layout take 12 + 3 * 20 = 72 bytes.
    if (formatVersion >= 15) {
        c.I32(globalCount).I32(instanceCount).I32(maxLocals);
        for (const ReferenceDef& v : variables) {
            c.String(v.name).I32(-1).I32(0).U32(v.occurrences);
            WriteAddress(c, v.firstAddress);
        }
        return;
    }
    for (const ReferenceDef& v : variables) {
        c.String(v.name).U32(v.occurrences);
        WriteAddress(c, v.firstAddress);
    }
}

void WriteFunctions(DataFileWriter& writer, const std::vector<ReferenceDef>& functions, uint8_t formatVersion) {
    Chunk& c = writer.Add("FUNC");
    // Unlike the variables, the functions get a record count from version 15 on, and the records
    // themselves are the same in both layouts.
    if (formatVersion >= 15) c.U32(uint32_t(functions.size()));
    for (const ReferenceDef& f : functions) {
        c.String(f.name).U32(f.occurrences);
        WriteAddress(c, f.firstAddress);
    }
    // The newer layout ends with a zero word, even when there are no functions.
    if (formatVersion >= 15) c.U32(0);
}

std::vector<Ref> WriteTexturePageEntries(DataFileWriter& writer, const std::vector<PageEntryDef>& entries) {
    Chunk& c = writer.Add("TPAG");
    std::vector<Ref> places;
    WriteRecordList(c, entries, [&](const PageEntryDef& e) {
        // The place has to be noted before the first field is appended, as Here() moves on with
        // each write.
        places.push_back(c.Here());
        // The order of this list is the layout: eleven 16-bit fields, 22 bytes, with no padding to
        // a word boundary.
        for (int16_t field : {e.x, e.y, e.width, e.height, e.xOffset, e.yOffset, e.cropWidth, e.cropHeight,
                              e.originalWidth, e.originalHeight, e.texturePage})
            c.U16(uint16_t(field));
    });
    return places;
}

void WriteTexturePages(DataFileWriter& writer, const std::vector<TexturePageDef>& pages) {
    Chunk& c = writer.Add("TXTR");
    // The images are written after the last record, so the slots are kept until then.
    std::vector<uint32_t> imageSlots;
    WriteRecordList(c, pages, [&](const TexturePageDef& p) {
        c.U32(p.flags).I32(p.mipLevels).U32(uint32_t(p.image.size())).I32(p.width).I32(p.height).I32(p.fileIndex);
        imageSlots.push_back(c.Reserve());
    });
    for (size_t i = 0; i < pages.size(); ++i) {
        // A page without image bytes keeps its record but has a null image offset.
        if (pages[i].image.empty()) {
            c.SetU32(imageSlots[i], 0);
            continue;
        }
        c.SetRef(imageSlots[i], c.Here());
        c.Bytes(pages[i].image.data(), pages[i].image.size());
    }
}

void WriteTextureGroups(DataFileWriter& writer, const std::vector<TextureGroupDef>& groups, int32_t version) {
    Chunk& c = writer.Add("TGIN");
    c.I32(version);
    WriteRecordList(c, groups, [&c](const TextureGroupDef& g) {
        c.String(g.name);
        if (g.directory.empty())
            c.U32(0);
        else
            c.String(g.directory);
        c.String(g.extension).I32(g.loadType);
        uint32_t lists[4];
        // The four slots are filled from the entries array by index, so its order decides which
        // list each slot means.
        for (uint32_t& slot : lists) slot = c.Reserve();
        const std::vector<int32_t>* entries[4] = {&g.textures, &g.sprites, &g.fonts, &g.tilesets};
        for (int i = 0; i < 4; ++i) {
            c.SetRef(lists[i], c.Here());
            // Each list gets a place and a count even when it is empty, so none of the four slots
            // stays null.
            c.I32(int32_t(entries[i]->size()));
            for (int32_t entry : *entries[i]) c.I32(entry);
        }
    });
}

void WriteEmbeddedImages(DataFileWriter& writer, const std::vector<EmbeddedImageDef>& images, uint32_t version) {
    Chunk& c = writer.Add("EMBI");
    c.U32(version).U32(uint32_t(images.size()));
    // The entry is already a place, not an index, so the page entries have to be written before
    // the images are described.
    for (const EmbeddedImageDef& image : images) c.String(image.name).RefTo(image.entry);
}

// The record has a common head, then a form chosen by extended and type, and last the optional
// sequence and nine-slice blocks. format2 and the sprite's version decide which slots and words
// the extended head contains.
void WriteSprites(DataFileWriter& writer, const std::vector<SpriteDef>& sprites, bool format2,
                  const std::vector<Ref>& pageEntries) {
    Chunk& c = writer.Add("SPRT");
    WriteRecordList(c, sprites, [&](const SpriteDef& s) {
        c.String(s.name).I32(s.width).I32(s.height);
        c.I32(s.bboxLeft).I32(s.bboxRight).I32(s.bboxBottom).I32(s.bboxTop);
        c.U32(s.transparent).U32(s.smooth).U32(s.preload).I32(s.bboxMode).I32(s.collisionKind);
        c.I32(s.originX).I32(s.originY);
        // Zero means that no slot was reserved. It cannot be a real slot, as payload position 0
        // holds the count of the sprite list.
        uint32_t nineSliceSlot = 0, sequenceSlot = 0;
        bool frameCountWord = false;
        if (!s.extended) {
            // A plain record has its frame count here. With plainCountWord set, this word is 0 and
            // the count follows in a word of its own below.
            c.I32(s.plainCountWord ? 0 : s.frameCount);
            frameCountWord = s.plainCountWord;
        } else {
            // The -1 stands where a plain record has its frame count, and so tells the two forms
            // apart.
            c.I32(-1).I32(s.version).I32(s.type);
            if (format2) {
                c.F32(s.playbackSpeed).I32(s.playbackSpeedType);
                // Slots exist by version, whether or not the sprite has the block; a slot whose
                // block is absent stays zero.
                if (s.version >= 2) sequenceSlot = c.Reserve();
                if (s.version >= 3) nineSliceSlot = c.Reserve();
                frameCountWord = true;
            }
        }
        // Writes exactly count references. A frame without an entry, or with one outside
        // pageEntries, becomes a null offset, so the references still match the count written
        // before them.
        auto entryRefs = [&](int32_t count) {
            for (int32_t f = 0; f < count; ++f) {
                const int32_t entry = size_t(f) < s.frameEntries.size() ? s.frameEntries[size_t(f)] : -1;
                if (entry >= 0 && size_t(entry) < pageEntries.size()) c.RefTo(pageEntries[size_t(entry)]); else c.U32(0);
            }
        };
        const auto pages = int32_t(s.frameEntries.size());
        if (s.extended && s.type == 1) {
            c.I32(s.payloadVersion);
            // The page entries lie between the payload version and the payload, and are left out
            // below version 8.
            if (s.payloadVersion >= 8) {
                c.I32(pages);
                entryRefs(pages);
            }
            c.Bytes(s.vectorPayload.data(), s.vectorPayload.size());
        } else if (s.extended && s.type == 2) {
            c.I32(pages);
            entryRefs(pages);
            // Both lengths stand before the texts, which follow without terminators. They are the
            // plain lengths, and the scrambled bytes below are written with the same sizes.
            c.I32(s.payloadVersion).U32(0).I32(int32_t(s.skeletonJson.size())).I32(int32_t(s.skeletonAtlas.size()));
            // Below version 2 there is a single size for the sprite. From version 2 the page count
            // stands here, and a size for each page follows the texts.
            if (s.payloadVersion < 2) c.U32(0).I32(s.width).I32(s.height);
            else c.I32(pages);
            for (const std::string* text : {&s.skeletonJson, &s.skeletonAtlas}) {
                // Scrambling works on the buffer in place, so it is given a copy and the
                // definition keeps its plain text.
                std::vector<uint8_t> bytes(text->begin(), text->end());
                Skeleton_Scramble(bytes.data(), bytes.size());
                c.Bytes(bytes.data(), bytes.size());
            }
            if (s.payloadVersion >= 2) {
                for (int32_t p = 0; p < pages; ++p) c.I32(s.width).I32(s.height).U32(0);
            }
        } else if (!s.extended || s.type == 0) {
            if (frameCountWord) c.I32(s.frameCount);
            // An extended sprite without format2 gets neither a count nor references, so the mask
            // count follows its head directly.
            entryRefs(s.extended && !format2 ? 0 : s.frameCount);
            c.U32(uint32_t(s.masks.size()));
            // The masks lie end to end without lengths or padding, so each must have exactly the
            // size a reader expects.
            for (const std::vector<uint8_t>& mask : s.masks) c.Bytes(mask.data(), mask.size());
        }
        // The block goes behind the body, after a leading zero word, and only when the version
        // gave it a slot. A sequence on a sprite without that slot is left out.
        if (sequenceSlot && s.hasSequence) {
            c.SetRef(sequenceSlot, c.Here());
            c.U32(0);
            WriteSequenceRecord(c, s.sequence);
        }
        if (nineSliceSlot && s.hasNineSlice) {
            c.SetRef(nineSliceSlot, c.Here());
            const NineSliceDef& n = s.nineSlice;
            c.I32(n.left).I32(n.top).I32(n.right).I32(n.bottom).U32(n.enabled);
            for (int32_t mode : n.tileModes) c.I32(mode);
        }
    });
}

// Builds a bit mask from text rows in which '#' sets a bit. Rows are padded to whole bytes and the
// leftmost pixel is the highest bit: with a width of 10 a row takes 2 bytes, and x = 9 sets 0x40
// in the second. The first row gives the width; longer rows are cut and shorter ones leave zero
// bits.
std::vector<uint8_t> MaskFromRows(const std::vector<std::string>& rows) {
    const size_t width = rows.empty() ? 0 : rows[0].size();
    const size_t rowBytes = (width + 7) / 8;
    std::vector<uint8_t> mask(rows.size() * rowBytes, 0);
    for (size_t y = 0; y < rows.size(); ++y) {
        for (size_t x = 0; x < width && x < rows[y].size(); ++x) {
            if (rows[y][x] == '#') mask[y * rowBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
        }
    }
    return mask;
}

void WriteSounds(DataFileWriter& writer, const std::vector<SoundDef>& sounds) {
    Chunk& c = writer.Add("SOND");
    WriteRecordList(c, sounds, [&](const SoundDef& s) {
        // The words at 8, 16 and 24 are not read by the runner.
        c.String(s.name).I32(s.kind).U32(0).String(s.fileName).U32(0).F32(s.volume).U32(0);
        c.I32(s.group).I32(s.audioIndex);
    });
}

void WriteAudioEntries(DataFileWriter& writer, const std::vector<std::vector<uint8_t>>& entries) {
    Chunk& c = writer.Add("AUDO");
    WriteRecordList(c, entries, [&c](const std::vector<uint8_t>& entry) {
        // A length word and the raw bytes; the next entry follows without alignment.
        c.U32(uint32_t(entry.size())).Bytes(entry.data(), entry.size());
    });
}

// A complete file of its own with just the audio entries. Build still appends a "STRG" chunk, here
// with a count of zero.
std::vector<uint8_t> AudioGroupFile(const std::vector<std::vector<uint8_t>>& entries) {
    DataFileWriter writer;
    WriteAudioEntries(writer, entries);
    return writer.Build();
}

namespace {

// Empty text gives a null offset and is not added to the string pool.
void OptionalString(Chunk& c, const std::string& text) {
    if (text.empty()) c.U32(0); else c.String(text);
}

}  // namespace

// Three record lists are nested here: packages, their files and the functions of each file. They
// all append to the same chunk, and each inner list begins where its parent record stops.
void WriteExtensions(DataFileWriter& writer, const std::vector<ExtensionPackageDef>& packages) {
    Chunk& c = writer.Add("EXTN");
    WriteRecordList(c, packages, [&](const ExtensionPackageDef& p) {
        OptionalString(c, p.tag);
        OptionalString(c, p.name);
        OptionalString(c, p.version);
        OptionalString(c, p.fourth);
        const uint32_t files = c.Reserve(), options = c.Reserve();
        // The file list begins after both slots. The options can be placed only when the files and
        // their functions are complete.
        c.SetRef(files, c.Here());
        WriteRecordList(c, p.files, [&](const ExtensionFileDef& f) {
            OptionalString(c, f.fileName);
            OptionalString(c, f.finalFunction);
            OptionalString(c, f.initFunction);
            c.I32(f.kind);
            WriteRecordList(c, f.functions, [&](const ExtensionFunctionDef& fn) {
                OptionalString(c, fn.name);
                c.I32(fn.id).I32(fn.callKind).I32(fn.resultKind);
                OptionalString(c, fn.externalName);
                if (fn.anyArguments) {
                    // With any number of arguments, -1 takes the place of the count and no kinds
                    // follow. A function without arguments has a count of 0 instead.
                    c.I32(-1);
                } else {
                    c.U32(uint32_t(fn.argumentKinds.size()));
                    for (int32_t kind : fn.argumentKinds) c.I32(kind);
                }
            });
        });
        c.SetRef(options, c.Here());
        WriteRecordList(c, p.options, [&](const ExtensionOptionDef& o) {
            c.String(o.name).String(o.value).I32(o.type);
        });
    });
}

void WriteFonts(DataFileWriter& writer, const std::vector<FontDef>& fonts, const std::vector<Ref>& pageEntries) {
    Chunk& c = writer.Add("FONT");
    WriteRecordList(c, fonts, [&](const FontDef& f) {
        // The range word: first character, character set, antialiasing level plus one.
        const uint32_t range = (uint32_t(f.first) & 0xffff) | (uint32_t(f.charset) & 0xff) << 16 |
                               (uint32_t(f.antialias + 1) & 0xff) << 24;
        // A first character of 32 with charset 1 and antialias 1 gives the range word 0x02010020.
        c.String(f.name).String(f.typeface).F32(f.size).U32(f.bold).U32(f.italic).U32(range).I32(f.last);
        // A missing or unknown page entry gives a null offset, so the record keeps its length.
        if (f.pageEntry >= 0 && size_t(f.pageEntry) < pageEntries.size()) c.RefTo(pageEntries[size_t(f.pageEntry)]); else c.U32(0);
        c.F32(f.scaleX).F32(f.scaleY).I32(f.ascenderOffset).I32(f.ascender).I32(f.sdfSpread).I32(f.lineHeight);
        c.U32(uint32_t(f.glyphs.size()));
        std::vector<uint32_t> glyphSlots;
        for (size_t g = 0; g < f.glyphs.size(); ++g) glyphSlots.push_back(c.Reserve());
        for (size_t g = 0; g < f.glyphs.size(); ++g) {
            const FontGlyphDef& glyph = f.glyphs[g];
            c.SetRef(glyphSlots[g], c.Here());
            c.U16(glyph.character);
            // With the character before and the kerning count after, these fields make a fixed
            // part of 16 bytes.
            for (int16_t field : {glyph.x, glyph.y, glyph.width, glyph.height, glyph.shift, glyph.offset}) c.U16(uint16_t(field));
            c.U16(uint16_t(glyph.kerning.size()));
            // A kerning pair is the other character and a signed amount, 4 bytes in all, stored as
            // its 16-bit pattern.
            for (const auto& [character, amount] : glyph.kerning) c.U16(character).U16(uint16_t(amount));
        }
    });
}

void WriteShaders(DataFileWriter& writer, const std::vector<ShaderDef>& shaders) {
    Chunk& c = writer.Add("SHDR");
    // Holds each slot with a pointer to its bytes until the records are done. The pointers refer
    // to the caller's shaders, which are not changed meanwhile.
    std::vector<std::pair<uint32_t, const std::vector<uint8_t>*>> blobs;
    WriteRecordList(c, shaders, [&](const ShaderDef& s) {
        c.String(s.name).U32(uint32_t(s.type) & 0x7fffffff);
        for (int word = 0; word < 6; ++word) c.U32(0);
        for (const std::vector<uint8_t>* blob : {&s.vertexBlob, &s.pixelBlob}) {
            const uint32_t slot = c.Reserve();
            // The slot is reserved in either case, which keeps the record's layout fixed. An empty
            // blob is not queued, so its offset stays zero.
            if (!blob->empty()) blobs.push_back({slot, blob});
        }
        c.U32(uint32_t(s.attributes.size()));
        for (const std::string& attribute : s.attributes) c.String(attribute);
    });
    // The blobs follow the records, each on a word boundary.
    for (const auto& [slot, blob] : blobs) {
        while (c.Size() % 4) c.U8(0);
        // The place is taken after the padding, so the offset points at the first byte of the
        // blob.
        c.SetRef(slot, c.Here());
        c.Bytes(blob->data(), blob->size());
    }
}

void WriteAudioGroups(DataFileWriter& writer, const std::vector<std::string>& names) {
    Chunk& c = writer.Add("AGRP");
    // A group without a name still gets a record holding a null reference, so the groups after it
    // keep their index.
    WriteRecordList(c, names, [&c](const std::string& name) { OptionalString(c, name); });
}

}  // namespace datafile
