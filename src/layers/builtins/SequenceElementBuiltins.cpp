// Sequence elements as scripts see them: a sequence placed on a layer, made, destroyed, moved,
// turned and scaled; and the sequence instance that plays it, read and steered.
#include "layers/builtins/LayerBuiltins.h"

#include "core/objects/Event.h"
#include "core/rooms/Room.h"
#include "layers/LayerPools.h"
#include "layers/builtins/ElementAccess.h"
#include "layers/sequences/Sequence.h"
#include "layers/sequences/SequenceFromValue.h"
#include "layers/sequences/SequenceInstance.h"
#include "layers/sequences/SequenceManager.h"

namespace {

// The cast checks nothing, so the element's kind must be settled before this is called.
// LayerSequenceDestroy compares the kind first, and the access records further down name
// LAYER_ELEMENT_SEQUENCE as the kind they apply to.
CLayerSequenceElement* SequenceElement(CLayerElement* element) { return static_cast<CLayerSequenceElement*>(element); }

// The element's instance, gone when the element's room does not run.
CSequenceInstance* InstanceOf(CLayerElement* element) {
    // The instance is looked up through the manager on each call instead of being held as a
    // pointer, so every caller has to allow for null.
    return g_SequenceManager.GetInstance(SequenceElement(element)->instance);
}

// A change to the element's placement raises its flag, which the playback reads and clears.
template <float CLayerSequenceElement::*kField, uint32_t kChanged>
void SetPlacement(RValue&, CLayerElement* element, const RValue* args) {
    // args[1] is the new value, which is why the Placement records require two arguments.
    SequenceElement(element)->*kField = Value_GetArgFloat(args, 1);
    // The bit is or-ed in, so changes made before the flags are next cleared add up: setting x and
    // then the angle leaves both bits raised. It is raised even when the new value equals the old
    // one, unlike the flag in SetHeadPosition.
    SequenceElement(element)->changedFlags |= kChanged;
}

// The instance builtins do nothing while the element has no instance.
template <void (*kApply)(RValue& result, CLayerSequenceElement* element, CSequenceInstance* instance,
                         const RValue* args)>
void OnInstance(RValue& result, CLayerElement* element, const RValue* args) {
    // Without an instance nothing is written to result, which keeps the value it had on entry. The
    // handler is a template argument, so each instantiation is a plain function that fits an
    // access record.
    if (CSequenceInstance* instance = InstanceOf(element)) kApply(result, SequenceElement(element), instance, args);
}

// Clamped into [0, length]; the same head again changes nothing and raises no flag.
void SetHeadPosition(RValue&, CLayerSequenceElement* element, CSequenceInstance* instance, const RValue* args) {
    float position = Value_GetArgFloat(args, 1);
    // The test is negated so that NaN, which fails every comparison, also becomes 0, as -3 does.
    if (!(position > 0)) position = 0;
    // The upper bound comes from the sequence; if the index finds none, only the lower bound
    // applies.
    if (const CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex)) {
        // The end itself is a valid position: with a length of 60, 75 becomes 60 and 59.5 stays.
        if (position >= sequence->length) position = sequence->length;
    }
    // Both positions must match before the call counts as no change. With the head at 11 and the
    // previous head at 10, setting 11 still goes on and brings both to 11.
    if (position == instance->headPosition && position == instance->previousHeadPosition) return;
    instance->headPosition = instance->previousHeadPosition = position;
    // The flag lies on the element, not on the instance, so the handler needs both.
    element->changedFlags |= SEQUENCE_ELEMENT_CHANGED_HEAD;
}

// Only the sign counts; 0 keeps the direction.
void SetHeadDirection(RValue&, CLayerSequenceElement*, CSequenceInstance* instance, const RValue* args) {
    // The size of the number is dropped: 0.25 stores 1 and -7 stores -1. NaN fails both tests and,
    // like 0, leaves the direction alone.
    const float direction = Value_GetArgFloat(args, 1);
    if (direction > 0) instance->headDirection = 1;
    if (direction < 0) instance->headDirection = -1;
}

void Pause(RValue&, CLayerSequenceElement*, CSequenceInstance* instance, const RValue*) { instance->Pause(); }

// A finished instance starts again from the end it plays away from.
void Play(RValue&, CLayerSequenceElement*, CSequenceInstance* instance, const RValue*) {
    // Resuming comes first and applies to finished and unfinished instances alike; the rewind
    // below is only for finished ones.
    instance->Resume();
    if (!instance->finished) return;
    // Playing backwards starts at the far end, so a sequence of length 60 restarts with both head
    // positions at 59. Playing forwards restarts at 0.
    if (instance->headDirection < 0) {
        if (const CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex))
            instance->headPosition = instance->previousHeadPosition = sequence->length - 1;
    } else {
        instance->headPosition = instance->previousHeadPosition = 0;
    }
    // If this stayed set, each later call would rewind the head again instead of just resuming.
    instance->finished = 0;
}

void SetSpeedScale(RValue&, CLayerSequenceElement*, CSequenceInstance* instance, const RValue* args) {
    // The factor is stored as given, with no bounds. Direction is kept apart from it, in
    // headDirection.
    instance->speedScale = Value_GetArgFloat(args, 1);
}

// The auto parameter lets one template read members of different types. All of them are converted
// to double, so paused and finished reach scripts as numbers.
template <auto kField>
void GetInstanceField(RValue& result, CLayerSequenceElement*, CSequenceInstance* instance, const RValue*) {
    Value_SetReal(&result, double(instance->*kField));
}

void GetLength(RValue& result, CLayerSequenceElement*, CSequenceInstance* instance, const RValue*) {
    if (const CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex))
        Value_SetReal(&result, sequence->length);
}

void GetSequence(RValue& result, CLayerSequenceElement*, CSequenceInstance* instance, const RValue*) {
    // Scripts receive the sequence object here, not the index that the element and the instance
    // store.
    if (CSequence* sequence = g_SequenceManager.GetSequence(instance->sequenceIndex)) Value_SetObject(&result, sequence);
}

void GetInstance(RValue& result, CLayerSequenceElement*, CSequenceInstance* instance, const RValue*) {
    Value_SetObject(&result, instance);
}

// Used for setters that write to the element itself. Unlike Access, it also passes a message for
// the case where the element is not found.
constexpr ElementAccess Placement(const char* name, ElementApply apply, const char* missingLine) {
    return {name, LAYER_ELEMENT_SEQUENCE, 2, -1, -1, apply, false, missingLine};
}
// The one missing value fills both of the places that Placement fills with -1.
constexpr ElementAccess Access(const char* name, int required, ElementApply apply, double missing = -1) {
    return {name, LAYER_ELEMENT_SEQUENCE, required, missing, missing, apply};
}

// These records serve as template arguments in the table below, so they must be constant
// expressions. x and y share one position bit, so the flag alone does not tell which of them
// changed.
constexpr ElementAccess kX =
    Placement("layer_sequence_x", SetPlacement<&CLayerSequenceElement::x, SEQUENCE_ELEMENT_CHANGED_POSITION>,
              "layer_sequence_x() - invalid sequence element specified");
constexpr ElementAccess kY =
    Placement("layer_sequence_y", SetPlacement<&CLayerSequenceElement::y, SEQUENCE_ELEMENT_CHANGED_POSITION>,
              "layer_sequence_y() - invalid sequence element specified");
constexpr ElementAccess kAngle =
    Placement("layer_sequence_angle", SetPlacement<&CLayerSequenceElement::angle, SEQUENCE_ELEMENT_CHANGED_ANGLE>,
              "layer_sequence_angle() - invalid sequence element specified");
// Both scales share one bit, separate from those for position and angle.
constexpr ElementAccess kXScale =
    Placement("layer_sequence_xscale", SetPlacement<&CLayerSequenceElement::xscale, SEQUENCE_ELEMENT_CHANGED_SCALE>,
              "layer_sequence_xscale() - invalid sequence element specified");
constexpr ElementAccess kYScale =
    Placement("layer_sequence_yscale", SetPlacement<&CLayerSequenceElement::yscale, SEQUENCE_ELEMENT_CHANGED_SCALE>,
              "layer_sequence_yscale() - invalid sequence element specified");
// From here to the speed scale the setters go through OnInstance and so need a live instance,
// whereas the placement setters above write to the element without one.
constexpr ElementAccess kHeadPos = Access("layer_sequence_headpos", 2, OnInstance<SetHeadPosition>);
constexpr ElementAccess kHeadDir = Access("layer_sequence_headdir", 2, OnInstance<SetHeadDirection>);
constexpr ElementAccess kPause = Access("layer_sequence_pause", 1, OnInstance<Pause>);
constexpr ElementAccess kPlay = Access("layer_sequence_play", 1, OnInstance<Play>);
constexpr ElementAccess kSpeedScale = Access("layer_sequence_speedscale", 2, OnInstance<SetSpeedScale>);
// The placement getters read the element, so they do not depend on an instance as the head, speed
// and length getters do.
constexpr ElementAccess kGetX = Access("layer_sequence_get_x", 1, ElementGetField<&CLayerSequenceElement::x>);
constexpr ElementAccess kGetY = Access("layer_sequence_get_y", 1, ElementGetField<&CLayerSequenceElement::y>);
constexpr ElementAccess kGetAngle = Access("layer_sequence_get_angle", 1, ElementGetField<&CLayerSequenceElement::angle>);
constexpr ElementAccess kGetXScale =
    Access("layer_sequence_get_xscale", 1, ElementGetField<&CLayerSequenceElement::xscale>);
constexpr ElementAccess kGetYScale =
    Access("layer_sequence_get_yscale", 1, ElementGetField<&CLayerSequenceElement::yscale>);
constexpr ElementAccess kGetHeadPos =
    Access("layer_sequence_get_headpos", 1, OnInstance<GetInstanceField<&CSequenceInstance::headPosition>>);
// The missing value is 1, playing forwards, because the default of -1 is itself a real direction,
// playing backwards.
constexpr ElementAccess kGetHeadDir =
    Access("layer_sequence_get_headdir", 1, OnInstance<GetInstanceField<&CSequenceInstance::headDirection>>, 1);
constexpr ElementAccess kGetSpeedScale =
    Access("layer_sequence_get_speedscale", 1, OnInstance<GetInstanceField<&CSequenceInstance::speedScale>>);
constexpr ElementAccess kGetLength = Access("layer_sequence_get_length", 1, OnInstance<GetLength>);
constexpr ElementAccess kGetSequence = Access("layer_sequence_get_sequence", 1, OnInstance<GetSequence>);
constexpr ElementAccess kGetInstance = Access("layer_sequence_get_instance", 1, OnInstance<GetInstance>);
constexpr ElementAccess kIsPaused =
    Access("layer_sequence_is_paused", 1, OnInstance<GetInstanceField<&CSequenceInstance::paused>>);
constexpr ElementAccess kIsFinished =
    Access("layer_sequence_is_finished", 1, OnInstance<GetInstanceField<&CSequenceInstance::finished>>);

constexpr ElementSearch kExists{"layer_sequence_exists", LAYER_ELEMENT_SEQUENCE};

void LayerSequenceCreate(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // Set first, so that each early return below leaves -1 as the answer.
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 4, "layer_sequence_create")) return;
    CRoom* room = Layer_GetTargetRoom();
    CLayer* layer = LayerArgs_FindLayer(room, args, 0);
    if (!layer) {
        Error_ReportText("layer_sequence_create() - could not find specified layer in current room");
        return;
    }
    // The element names its sequence by index: a sequence object that has left the table (its
    // slot perhaps another's by now) is no sequence to place.
    const CSequence* sequence = Sequence_FromValue(&args[3]);
    if (!sequence || g_SequenceManager.GetSequence(sequence->id) != sequence) {
        Error_ReportText("layer_sequence_create() - couldn't find specified sequence\n");
        return;
    }
    // The element is allocated only after the layer and the sequence have been accepted, so no
    // failing path has to give one back.
    CLayerSequenceElement* element = Layer_AllocSequenceElement();
    element->x = Sequence_ToFloat(Value_GetArgReal(args, 1));
    element->y = Sequence_ToFloat(Value_GetArgReal(args, 2));
    // Only the index is stored; this function makes no instance itself.
    element->sequence = sequence->id;
    // The fields are filled in before the element joins the layer, and the number returned
    // replaces the -1.
    Value_SetReal(&result, Element_AddCreated(room, layer, element));
}

// The sequence hears of its instance's end before the element goes; an element of any other kind
// is deleted all the same.
void LayerSequenceDestroy(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    // This function never replaces the -1, so scripts cannot tell from the result whether anything
    // was deleted.
    Value_SetReal(&result, -1);
    if (!LayerArgs_CountIsNamed(argc, 1, "layer_sequence_destroy")) return;
    CRoom* room = Layer_GetTargetRoom();
    const int32_t id = Value_GetArgInt32(args, 0);
    CLayerElement* element = Layer_GetElement(room, id);
    // The kind must be checked before InstanceOf, which casts without looking.
    if (element && element->kind == LAYER_ELEMENT_SEQUENCE) {
        // The event runs while the element is still in place, and is skipped when there is no
        // instance.
        if (CSequenceInstance* instance = InstanceOf(element)) g_SequenceManager.CallScriptEvent(instance, EVENT_DESTROY, 0);
    }
    // The event may have changed the room's elements: the element is found again by its id.
    Layer_DeleteElement(room, id, true, false);
}

// Asks the room's sequence elements that have an instance, not the instances.
void SequenceInstanceExists(RValue& result, TVObjectBase*, TVObjectBase*, int argc, RValue* args) {
    Value_SetBool(&result, false);
    if (!LayerArgs_CountIsNamed(argc, 1, "sequence_instance_exists")) return;
    CRoom* room = Layer_GetTargetRoom();
    if (!room) return;
    // The argument is a sequence index, the same number LayerSequenceCreate stores in the element,
    // not an id of an instance or element.
    const int32_t index = Value_GetArgInt32(args, 0);
    // The room's list holds ids, so each is looked up again, and one that no longer finds an
    // element is passed over.
    for (const int32_t id : room->sequenceElements) {
        const CLayerElement* element = Layer_GetElement(room, id);
        if (element && element->kind == LAYER_ELEMENT_SEQUENCE &&
            static_cast<const CLayerSequenceElement*>(element)->sequence == index) {
            Value_SetBool(&result, true);
            return;
        }
    }
}

// The last number in each row is the argument count and must agree with the count in its access
// record or function: kPlay requires 1 and so does its row. The name is likewise written in both
// places. A row given the wrong record would still compile, so check the pairs by eye when adding
// one.
constexpr BuiltinFunctionRecord kSequenceElementBuiltins[] = {
    {"layer_sequence_create", LayerSequenceCreate, 4},
    {"layer_sequence_destroy", LayerSequenceDestroy, 1},
    {"layer_sequence_exists", ElementExistsBuiltin<kExists>, 2},
    {"layer_sequence_x", ElementAccessBuiltin<kX>, 2},
    {"layer_sequence_y", ElementAccessBuiltin<kY>, 2},
    {"layer_sequence_angle", ElementAccessBuiltin<kAngle>, 2},
    {"layer_sequence_xscale", ElementAccessBuiltin<kXScale>, 2},
    {"layer_sequence_yscale", ElementAccessBuiltin<kYScale>, 2},
    {"layer_sequence_headpos", ElementAccessBuiltin<kHeadPos>, 2},
    {"layer_sequence_headdir", ElementAccessBuiltin<kHeadDir>, 2},
    {"layer_sequence_pause", ElementAccessBuiltin<kPause>, 1},
    {"layer_sequence_play", ElementAccessBuiltin<kPlay>, 1},
    {"layer_sequence_speedscale", ElementAccessBuiltin<kSpeedScale>, 2},
    {"layer_sequence_get_x", ElementAccessBuiltin<kGetX>, 1},
    {"layer_sequence_get_y", ElementAccessBuiltin<kGetY>, 1},
    {"layer_sequence_get_angle", ElementAccessBuiltin<kGetAngle>, 1},
    {"layer_sequence_get_xscale", ElementAccessBuiltin<kGetXScale>, 1},
    {"layer_sequence_get_yscale", ElementAccessBuiltin<kGetYScale>, 1},
    {"layer_sequence_get_headpos", ElementAccessBuiltin<kGetHeadPos>, 1},
    {"layer_sequence_get_headdir", ElementAccessBuiltin<kGetHeadDir>, 1},
    {"layer_sequence_get_speedscale", ElementAccessBuiltin<kGetSpeedScale>, 1},
    {"layer_sequence_get_length", ElementAccessBuiltin<kGetLength>, 1},
    {"layer_sequence_get_sequence", ElementAccessBuiltin<kGetSequence>, 1},
    {"layer_sequence_get_instance", ElementAccessBuiltin<kGetInstance>, 1},
    {"layer_sequence_is_paused", ElementAccessBuiltin<kIsPaused>, 1},
    {"layer_sequence_is_finished", ElementAccessBuiltin<kIsFinished>, 1},
    {"sequence_instance_exists", SequenceInstanceExists, 1},
};

}  // namespace

// The span only points at the table, which has static storage and so outlives every use. The
// extern declaration in the header gives this const object external linkage; without it, it would
// be visible in this file alone.
const std::span<const BuiltinFunctionRecord> Layer_SequenceElementBuiltins{kSequenceElementBuiltins};
