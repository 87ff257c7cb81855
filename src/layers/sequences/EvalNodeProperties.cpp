// The script accessors of evaluation nodes. A script's write marks what it set, so that playback
// keeps the script's value.
#include "layers/sequences/PropertyAccess.h"
#include "layers/sequences/ScriptClasses.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/Track.h"
#include "layers/sequences/TrackEvalNode.h"

namespace {

// Bits of the node's set-by-script mask.
constexpr uint32_t kSetColourAdd = 0x200;
constexpr uint32_t kSetColourMultiply = 0x400;
// The mask joins three bits, 0x8000, 0x4000 and 0x100, because a written matrix can change
// position, scale and rotation at once.
constexpr uint32_t kSetMatrix = 0xC100;  // position, scale and rotation
// Shared by frameSizeX and frameSizeY, so a write to either one marks the pair.
constexpr uint32_t kSetFrameSize = 0x100000;
constexpr uint32_t kSetCharacterSpacing = 0x200000;
constexpr uint32_t kSetLineSpacing = 0x400000;
constexpr uint32_t kSetParagraphSpacing = 0x800000;

// The cast is unchecked, so the accessors here must be installed on evaluation nodes and on no
// other kind of object.
TrackEvalNode* Node(TVObjectBase* self) { return static_cast<TrackEvalNode*>(self); }

// A node without a track reports 0, which lets the accessors below test the kind without a null
// check of their own.
uint32_t TrackType(const TrackEvalNode* node) { return node->track ? node->track->type : 0; }

// A transform value: stored, with its override bit (origins), and the matrix rebuilt from the
// node's transform values.
template <float TrackEvalNode::*Field, uint8_t kOverride = 0>
void SetTransform(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    TrackEvalNode* node = Node(self);
    node->*Field = Sequence_ToFloat(Value_ToReal(value));
    // With the default kOverride of 0 this changes nothing; xorigin and yorigin are the two table
    // entries that pass a bit.
    node->overrideBits |= kOverride;
    // Has to follow the store above, since the rebuild takes the new value from the node's field.
    node->BuildMatrix();
}

// Works like SetTransform but leaves the matrix alone, as the image index and image speed it
// serves are no part of the transform.
template <float TrackEvalNode::*Field, uint8_t kOverride>
void SetGraphic(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    Node(self)->*Field = Sequence_ToFloat(Value_ToReal(value));
    Node(self)->overrideBits |= kOverride;
}

// A fixed-size float array of the node: the whole array, or one element of it.
template <size_t N>
void ReadFloats(RValue* value, int32_t index, const float (&values)[N]) {
    // The no-index marker has to be handled before the range check, which would otherwise treat it
    // as an element number.
    if (index == PROPERTY_NO_INDEX) {
        // The result is a new array filled with copies, so a script that changes it does not
        // change the node; it has to write the array back.
        RValue* items = Result_NewArray(*value, int32_t(N));
        for (size_t i = 0; i < N; ++i) Value_InitReal(&items[i], values[i]);
        return;
    }
    // For a colour, N is 4: indices 0 to 3 pass, while -1 and 4 are reported and leave the result
    // as the caller passed it.
    if (index < 0 || index >= int32_t(N)) {
        Error_Report("trying to access index %d from an array with %d elements", index, int32_t(N));
        return;
    }
    Value_InitReal(value, values[index]);
}

// Writes one element; false, after the report, for an element outside the array.
template <size_t N>
bool WriteFloat(const RValue* value, int32_t index, float (&values)[N]) {
    if (index < 0 || index >= int32_t(N)) {
        Error_Report("Trying to access index %d from an array with %d elements", index, int32_t(N));
        return false;
    }
    values[index] = Sequence_ToFloat(Value_ToReal(value));
    return true;
}

// Writes the whole array from an array value of exactly N items; false, after the report,
// otherwise.
template <size_t N>
bool WriteFloats(const RValue* value, float (&values)[N], const char* property) {
    // A value that is no array becomes a null pointer here, so that it ends in the same report as
    // an array of the wrong length.
    const RefDynamicArrayOfRValue* array = Value_Kind(value) == VALUE_ARRAY ? value->array : nullptr;
    if (!array || !array->items || array->length != int32_t(N)) {
        Error_Report("Invalid array passed to %s property", property);
        return false;
    }
    // Reached once the length is known to be N, so neither the source nor the destination is
    // overrun, and a refused array has changed nothing.
    for (size_t i = 0; i < N; ++i) values[i] = Sequence_ToFloat(Value_ToReal(&array->items[i]));
    return true;
}

void GetMatrix(TVObjectBase* self, RValue* value, int32_t index) { ReadFloats(value, index, Node(self)->matrix); }

void SetMatrix(TVObjectBase* self, RValue* value, int32_t index) {
    TrackEvalNode* node = Node(self);
    // The mask is touched when the write succeeded, for one element as well as for the whole
    // matrix; a refused write leaves it as it was.
    const bool written = index == PROPERTY_NO_INDEX ? WriteFloats(value, node->matrix, "matrix") : WriteFloat(value, index, node->matrix);
    if (written) node->setBits |= kSetMatrix;
}

// The colour factors, which the node keeps as red, green, blue, alpha, in the order scripts see
// them: alpha, red, green, blue. An element write sets no bit; a whole write takes an array of
// four, or a number packed alpha, red, green, blue from the high byte down.
constexpr int32_t kScriptOrder[4] = {3, 0, 1, 2};

// Reorders into a local copy and lets ReadFloats serve both forms of access. Stored factors {0.1,
// 0.2, 0.3, 1} are seen as {1, 0.1, 0.2, 0.3}, so index 0 reads the alpha of 1.
template <float (TrackEvalNode::*Field)[4]>
void GetColour(TVObjectBase* self, RValue* value, int32_t index) {
    const float* factors = Node(self)->*Field;
    float seen[4];
    for (int32_t i = 0; i < 4; ++i) seen[i] = factors[kScriptOrder[i]];
    ReadFloats(value, index, seen);
}

// Changes a copy in script order and puts it back in the node's order at the end, so the early
// returns after a report leave the node's factors as they were.
template <float (TrackEvalNode::*Field)[4], uint32_t kBit>
void SetColour(TVObjectBase* self, RValue* value, int32_t index) {
    TrackEvalNode* node = Node(self);
    float* factors = node->*Field;
    float seen[4];
    // Starts from the present factors because an element write replaces one of the four and the
    // other three are written back unchanged.
    for (int32_t i = 0; i < 4; ++i) seen[i] = factors[kScriptOrder[i]];
    const bool whole = index == PROPERTY_NO_INDEX;
    if (!whole) {
        if (!WriteFloat(value, index, seen)) return;
    } else if (Value_Kind(value) == VALUE_ARRAY) {
        // The bit also picks the name for the report, so a failed write through the "colour"
        // spelling is reported under the "color" one.
        if (!WriteFloats(value, seen, kBit == kSetColourAdd ? "colorAdd" : "colorMultiply")) return;
    } else {
        const uint32_t packed = uint32_t(Value_ToInt32(value));
        // The shift runs 24, 16, 8, 0. 0xFF804000 gives alpha 255/255 = 1, red 128/255 = 0.502,
        // green 64/255 = 0.251 and blue 0.
        for (int32_t i = 0; i < 4; ++i) seen[i] = float((packed >> (24 - 8 * i)) & 0xFF) / 255.0f;
    }
    // Undoes the reordering above: seen[0] goes to factors[3], and seen[1] to seen[3] go to
    // factors[0] to factors[2].
    for (int32_t i = 0; i < 4; ++i) factors[kScriptOrder[i]] = seen[i];
    if (whole) node->setBits |= kBit;
}

// A result of the node's track kind, or the value that stands for none.
template <auto Field, uint32_t kType, int32_t kNone>
void GetKindResult(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    // On a node of another kind the field is not read at all. spriteIndex on an audio track gives
    // -1, and instanceID on anything but an instance track gives -4.
    Value_InitReal(value, TrackType(Node(self)) == kType ? double(Node(self)->*Field) : double(kNone));
}

void GetNodeSequence(TVObjectBase* self, RValue* value, int32_t index) {
    if (!Property_NotIndexed(index)) return;
    // The node's sequence pointer is passed on for sequence tracks alone; with another kind of
    // track, or none, null goes in its place.
    Property_InitObjectOrNone(value, TrackType(Node(self)) == TRACK_SEQUENCE ? Node(self)->sequence : nullptr);
}

// The text layout values, kept on nodes of text tracks only.
template <float TrackEvalNode::*Field, uint32_t kBit>
void SetTextLayout(TVObjectBase* self, RValue* value, int32_t index) {
    // On a node of another kind the write is dropped without a report and without a bit, matching
    // the getter, which answers -1 there.
    if (!Property_NotIndexed(index) || TrackType(Node(self)) != TRACK_TEXT) return;
    Node(self)->*Field = Sequence_ToFloat(Value_ToReal(value));
    Node(self)->setBits |= kBit;
}

template <auto Field>
void GetLink(TVObjectBase* self, RValue* value, int32_t index) {
    if (Property_NotIndexed(index)) Property_InitObjectOrNone(value, Node(self)->*Field);
}

// The list is gathered from the first child at each read, so an index counts along the children as
// they are linked at that moment.
void GetChildren(TVObjectBase* self, RValue* value, int32_t index) {
    Property_ReadList(value, index, Property_ListItems(Node(self)->firstChild));
}

// For values with no bit and no matrix behind them: the generic accessors are given the field and
// nothing else.
template <auto Field>
constexpr PropertyTableEntry Plain(const char* name) {
    return {name, Property_GetReal<Field>, Property_SetFloat<Field>};
}

// Pairs the getter and setter that make the same check for a text track, so a name cannot be
// readable on one kind and writable on another.
template <float TrackEvalNode::*Field, uint32_t kBit>
constexpr PropertyTableEntry TextLayout(const char* name) {
    return {name, GetKindResult<Field, TRACK_TEXT, -1>, SetTextLayout<Field, kBit>};
}

// A null setter means that the entry offers no write accessor. Both spellings of a colour name
// lead to the same field and bit, so a script may mix them freely.
constexpr PropertyTableEntry kNodeProperties[] = {
    {"posx", Property_GetReal<&TrackEvalNode::posx>, SetTransform<&TrackEvalNode::posx>},
    {"posy", Property_GetReal<&TrackEvalNode::posy>, SetTransform<&TrackEvalNode::posy>},
    {"rotation", Property_GetReal<&TrackEvalNode::rotation>, SetTransform<&TrackEvalNode::rotation>},
    {"scalex", Property_GetReal<&TrackEvalNode::scalex>, SetTransform<&TrackEvalNode::scalex>},
    {"scaley", Property_GetReal<&TrackEvalNode::scaley>, SetTransform<&TrackEvalNode::scaley>},
    {"xorigin", Property_GetReal<&TrackEvalNode::xorigin>, SetTransform<&TrackEvalNode::xorigin, TRACK_OVERRIDE_X_ORIGIN>},
    {"yorigin", Property_GetReal<&TrackEvalNode::yorigin>, SetTransform<&TrackEvalNode::yorigin, TRACK_OVERRIDE_Y_ORIGIN>},
    Plain<&TrackEvalNode::gain>("gain"),
    Plain<&TrackEvalNode::pitch>("pitch"),
    Plain<&TrackEvalNode::falloff>("falloff"),
    {"imageindex", Property_GetReal<&TrackEvalNode::imageindex>,
     SetGraphic<&TrackEvalNode::imageindex, TRACK_OVERRIDE_IMAGE_INDEX>},
    {"imagespeed", Property_GetReal<&TrackEvalNode::imagespeed>,
     SetGraphic<&TrackEvalNode::imagespeed, TRACK_OVERRIDE_IMAGE_SPEED>},
    {"matrix", GetMatrix, SetMatrix},
    {"colormultiply", GetColour<&TrackEvalNode::colormultiply>, SetColour<&TrackEvalNode::colormultiply, kSetColourMultiply>},
    {"colourmultiply", GetColour<&TrackEvalNode::colormultiply>, SetColour<&TrackEvalNode::colormultiply, kSetColourMultiply>},
    {"coloradd", GetColour<&TrackEvalNode::coloradd>, SetColour<&TrackEvalNode::coloradd, kSetColourAdd>},
    {"colouradd", GetColour<&TrackEvalNode::coloradd>, SetColour<&TrackEvalNode::coloradd, kSetColourAdd>},
    {"spriteIndex", GetKindResult<&TrackEvalNode::spriteIndex, TRACK_GRAPHIC, -1>, nullptr},
    {"emitterIndex", GetKindResult<&TrackEvalNode::emitterIndex, TRACK_AUDIO, -1>, nullptr},
    {"soundIndex", GetKindResult<&TrackEvalNode::soundIndex, TRACK_AUDIO, -1>, nullptr},
    {"instanceID", GetKindResult<&TrackEvalNode::instanceID, TRACK_INSTANCE, -4>, nullptr},
    {"sequenceID", GetKindResult<&TrackEvalNode::sequenceID, TRACK_SEQUENCE, -1>, nullptr},
    {"sequence", GetNodeSequence, nullptr},
    TextLayout<&TrackEvalNode::frameSizeX, kSetFrameSize>("frameSizeX"),
    TextLayout<&TrackEvalNode::frameSizeY, kSetFrameSize>("frameSizeY"),
    TextLayout<&TrackEvalNode::characterSpacing, kSetCharacterSpacing>("characterSpacing"),
    TextLayout<&TrackEvalNode::lineSpacing, kSetLineSpacing>("lineSpacing"),
    TextLayout<&TrackEvalNode::paragraphSpacing, kSetParagraphSpacing>("paragraphSpacing"),
    {"track", GetLink<&TrackEvalNode::track>, nullptr},
    {"parent", GetLink<&TrackEvalNode::parent>, nullptr},
    {"activeTracks", GetChildren, nullptr},
};

}  // namespace

// The table has static storage, so the span stays valid after the return.
std::span<const PropertyTableEntry> TrackEvalNode_ScriptProperties() { return kNodeProperties; }
