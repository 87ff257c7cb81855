/*
 * Builds an animated sequence the way a game script would, by calling builtins by name and writing
 * struct members, then reads it back and prints one line describing what came back.
 * SequenceBuilderCreate drives it all: values live in Held objects, while Call and Set take over
 * and free the arguments they are given. The parts are assembled from the inside out: key data
 * into keyframes, keyframes into tracks, tracks into the sequence. Reading back goes from the
 * track ids to each keyframe's map, and from the curve id found there back to the curve struct.
 * The game ends once the line is printed.
 */
#include "support/ProbeSequenceBuilder.h"

#include "functions/BuiltinResults.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/CodeFrame.h"
#include "runtime/code/VMCall.h"
#include "runtime/code/VariableAccess.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/NewRoom.h"
#include "runtime/values/Array.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <cstdio>
#include <string>
#include <vector>

namespace probe {
namespace {

// A value the script holds for a while; released at the end of its scope.
class Held {
public:
    // Starts unset so that the destructor has a valid value to free even when no call ever wrote
    // one.
    Held() { Value_InitUnset(&value_); }
    ~Held() { Value_Free(&value_); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    RValue* get() { return &value_; }
    double Number() const { return Value_ToReal(&value_); }

private:
    RValue value_;
};

// The caller owns the result; here it is handed on to Call or Set, which free it.
RValue Number(double real) {
    RValue value;
    Value_InitReal(&value, real);
    return value;
}

RValue Text(const char* text) {
    RValue value;
    Value_InitString(&value, text);
    return value;
}

// Call and Set free what they receive, so a held value has to go in as a copy; passing its own
// RValue would release it a second time when the Held ends.
RValue Copy(Held& held) {
    RValue copy;
    Value_InitCopy(&copy, held.get());
    return copy;
}

// Calls the builtin as compiled code does, on self, into out; the arguments are freed.
void Call(TVObjectBase* self, Held& out, const char* name, std::vector<RValue> args) {
    // An unknown name skips the call and leaves out as it was.
    int32_t id = -1;
    if (Code_Function_IndexOf(name, &id)) {
        // The pointers refer to elements of args, so args must not grow or shrink between here and
        // the call.
        std::vector<RValue*> pointers;
        for (RValue& arg : args) pointers.push_back(&arg);
        VM_CallBuiltin(self, self, *out.get(), int(args.size()), id, pointers.data());
    }
    // Runs whether or not the builtin was found, so callers hand over their arguments in either
    // case.
    for (RValue& arg : args) Value_Free(&arg);
}

double CallNumber(TVObjectBase* self, const char* name, std::vector<RValue> args) {
    Held answer;
    Call(self, answer, name, std::move(args));
    // The number is read before answer's destructor frees the value.
    return answer.Number();
}

// A script's write of a struct member; the value is freed.
void Set(Held& target, const char* name, RValue value) {
    // ARRAY_NO_INDEX addresses the member itself rather than an element of an array stored in it.
    Variable_SetOnValue(target.get(), Variable_FindOrAdd(name), ARRAY_NO_INDEX, &value);
    Value_Free(&value);
}

// A script's array literal of the held values.
RValue ArrayOf(std::vector<Held*> items) {
    // Takes pointers because Held cannot be copied; the items stay owned by their holders and the
    // caller frees only the array.
    RValue array;
    Value_InitUnset(&array);
    RValue* cells = Result_NewArray(array, int32_t(items.size()));
    for (size_t i = 0; i < items.size(); ++i) Value_Assign(&cells[i], items[i]->get());
    return array;
}

// The numbers of a keyframe's map, by key; the map is destroyed.
std::string KeyframeEntries(TVObjectBase* self, double track, int index, std::vector<const char*> keys) {
    // The builtin answers with the number of a map, not with the map itself, so releasing that
    // answer would not release the map; it needs the explicit ds_map_destroy below.
    const double map = CallNumber(self, "sequence_track_get_keyframe", {Number(track), Number(index)});
    std::string text;
    for (const char* key : keys) {
        char number[32];
        // The comma depends on the text so far, so values 4 and 40 give "4,40" and a single key
        // gives a bare number. With %g a number takes at most 13 characters, which fits the buffer
        // with its comma and terminator.
        std::snprintf(number, sizeof number, "%s%g", text.empty() ? "" : ",",
                      CallNumber(self, "ds_map_find_value", {Number(map), Text(key)}));
        text += number;
    }
    Held destroyed;
    Call(self, destroyed, "ds_map_destroy", {Number(map)});
    return text;
}

}  // namespace

void SequenceBuilderCreate(TVObjectBase* self, TVObjectBase*) {
    CodeFrame frame(self, "ovl_Object_obj_seqbuilder_Create_0");
    // Declared together so that every part stays held until the read-back below is done.
    Held sequence, graphic, spriteKey, spriteFrame, curve, rise, start, end, position, from, to, fromFrame, toFrame;
    Call(self, sequence, "sequence_create", {});
    Set(sequence, "name", Text("seq_built"));
    Set(sequence, "length", Number(40));

    Call(self, graphic, "sequence_track_new", {Number(1)});
    Set(graphic, "name", Text("body"));
    Call(self, spriteKey, "sequence_keyframedata_new", {Number(1)});
    Set(spriteKey, "spriteIndex", Number(4));
    Call(self, spriteFrame, "sequence_keyframe_new", {Number(1)});
    // The same length as the sequence, 40, so the single sprite key can cover all of it.
    Set(spriteFrame, "length", Number(40));
    Set(spriteFrame, "channels", ArrayOf({&spriteKey}));
    Set(graphic, "keyframes", ArrayOf({&spriteFrame}));

    // A curve rising from 0 to 100.
    Call(self, curve, "animcurve_create", {});
    Call(self, rise, "animcurve_channel_new", {});
    Set(rise, "name", Text("rise"));
    Call(self, start, "animcurve_point_new", {});
    Call(self, end, "animcurve_point_new", {});
    // Only the end point is written; the start point keeps the values it was created with.
    Set(end, "posx", Number(1));
    Set(end, "value", Number(100));
    Set(rise, "points", ArrayOf({&start, &end}));
    Set(curve, "channels", ArrayOf({&rise}));

    Call(self, position, "sequence_track_new", {Number(3)});
    Set(position, "name", Text("position"));
    Call(self, from, "sequence_keyframedata_new", {Number(3)});
    Set(from, "value", Number(10));
    // Only the first key's data gets the curve; the second key is left without one, and its
    // curve_index is printed below for comparison.
    Set(from, "curve", Copy(curve));
    Call(self, to, "sequence_keyframedata_new", {Number(3)});
    Set(to, "value", Number(50));
    Call(self, fromFrame, "sequence_keyframe_new", {Number(3)});
    Set(fromFrame, "channels", ArrayOf({&from}));
    Call(self, toFrame, "sequence_keyframe_new", {Number(3)});
    Set(toFrame, "frame", Number(20));
    Set(toFrame, "channels", ArrayOf({&to}));
    Set(position, "keyframes", ArrayOf({&fromFrame, &toFrame}));
    Set(sequence, "tracks", ArrayOf({&graphic, &position}));

    // Read back by name and by ids alone.
    Held name, tracks;
    Call(self, name, "sequence_get_name", {Text("seq_built")});
    Call(self, tracks, "sequence_get_tracks", {Copy(sequence)});
    std::string types, counts;
    double graphicId = -1, positionId = -1;
    // The kind is tested before the array is touched, so an answer that is no array runs no
    // iterations and leaves both ids at -1.
    for (int32_t i = 0; Value_Kind(tracks.get()) == VALUE_ARRAY && i < tracks.get()->array->length; ++i) {
        const double id = tracks.get()->array->items[i].real;
        // Type 1 is the graphic track and any other type is taken as the position track. With the
        // two tracks in the order they were stored, types becomes "1,3" and counts "1,2".
        const double type = CallNumber(self, "sequence_track_get_type", {Number(id)});
        (type == 1 ? graphicId : positionId) = id;
        types += (i ? "," : "") + std::to_string(int(type));
        counts += (i ? "," : "") + std::to_string(int(CallNumber(self, "sequence_track_get_numkeyframes", {Number(id)})));
    }
    // The first position key names the built curve by its id.
    const double curveIndex = std::stod(KeyframeEntries(self, positionId, 0, {"curve_index"}));
    Held byIndex, found;
    Call(self, byIndex, "animcurve_get", {Number(curveIndex)});
    // Compares object pointers, so a different struct with equal contents counts as "other".
    const bool sameCurve = Value_Kind(byIndex.get()) == VALUE_OBJECT && byIndex.get()->object == curve.get()->object;
    Call(self, found, "animcurve_get_channel", {Copy(curve), Text("rise")});
    // The builtin calls among these arguments may run in any order, so none may depend on
    // another's effect. The temporary strings behind c_str() live until the whole statement ends.
    g_DebugConsole->Output("probe: built %s length=%g types=%s keyframes=%s sprite=%s position=%s;%s curve=%s rise=%g\n",
                           Value_Kind(name.get()) == VALUE_STRING ? name.get()->str->text : "?",
                           CallNumber(self, "sequence_get_length", {Copy(sequence)}), types.c_str(), counts.c_str(),
                           KeyframeEntries(self, graphicId, 0, {"sprite_index", "length"}).c_str(),
                           KeyframeEntries(self, positionId, 0, {"key", "value"}).c_str(),
                           KeyframeEntries(self, positionId, 1, {"key", "value", "curve_index"}).c_str(),
                           sameCurve ? "built" : "other",
                           CallNumber(self, "animcurve_channel_evaluate", {Copy(found), Number(0.25)}));
    NewRoom = NEW_ROOM_GAME_END;
}

}  // namespace probe
