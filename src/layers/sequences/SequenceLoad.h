#pragma once

#include <cstdint>

class CSequence;
class CSequenceBaseTrack;
struct GameDataChunk;
struct SequenceDataCursor;

// Nested tracks are read recursively: a file may nest them this deep and no deeper.
inline constexpr int32_t SEQUENCE_MAX_TRACK_DEPTH = 64;

// "SEQN": every sequence of the data file into the sequence table, slot i for record i. False
// (the load failed) for a record, count or text that does not lie inside the file, a track kind
// that is none of the fifteen, or tracks nested too deep.
bool Sequence_Load(GameDataChunk& chunk);

// After the sprites of the chunk are read: every sprite with a sequence record gets its sequence,
// and the sequence's origin becomes the sprite's. False (the load failed) for a damaged record.
bool Sequence_LoadSpriteSequences(GameDataChunk& chunk);

// Fills the sequence from the sequence record at the cursor.
bool Sequence_LoadFromData(CSequence* sequence, SequenceDataCursor& cursor);

// Reads one track record (its sub-tracks and keyframes included); null, the file failed, when it
// is damaged.
CSequenceBaseTrack* Sequence_ReadTrack(SequenceDataCursor& cursor, int32_t depth);

// Binds the event functions of every sequence and the functions of its moments; true.
bool Sequence_Prepare();
