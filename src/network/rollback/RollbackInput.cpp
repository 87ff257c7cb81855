/*
 * Packs each player's input into a small bit field and turns it back into script structs. A
 * definition is sorted and measured, the buffers are sized to it, the local devices are sampled
 * into one buffer, and after the session fills the synced inputs they are distributed into current
 * and previous buffers, from which the struct is read. Sampling and reading walk the same sorted
 * definition and add up the same key widths, so no positions are stored. Everything is held in
 * g_RollbackInput, so a changed definition needs the buffers resized before they are used again.
 */
#include "network/rollback/RollbackInput.h"

#include "input/GamepadDevice.h"
#include "input/Gamepads.h"
#include "input/InputState.h"
#include "input/ViewPorts.h"
#include "network/rollback/RollbackLog.h"
#include "network/rollback/SetMembers.h"
#include "runtime/code/VariableNames.h"
#include "runtime/diagnostics/ErrorReport.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/objects/Struct.h"
#include "runtime/values/Conversions.h"
#include "runtime/values/Value.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

// The stored scales of the analog fields: a trigger (0 to 1) stores value × 250 in 8 bits, an axis
// (-1 to 1) stores (value + 1) × 250 in 9 bits.
constexpr double kAnalogScale = 250;
// Both maxima fit their fields: 250 in 8 bits (up to 255) and 500 in 9 bits (up to 511). A trigger
// at 0.5 stores 125, and a centred axis stores 250.
constexpr uint32_t kTriggerMax = 250;
constexpr uint32_t kAxisMax = 500;
// Window coordinates keep their low 14 bits.
constexpr uint32_t kWindowMask = 0x3FFF;

bool IsMouseButton(int32_t code) { return code >= ROLLBACK_INPUT_MOUSE_FIRST && code <= ROLLBACK_INPUT_MOUSE_LAST; }
bool IsTrigger(int32_t code) { return code == ROLLBACK_INPUT_PAD_TRIGGER_LEFT || code == ROLLBACK_INPUT_PAD_TRIGGER_RIGHT; }
// The trigger codes 32775 and 32776 lie inside the button range 32769 to 32784, so they are taken
// out here; otherwise they would be sampled as one bit.
bool IsPadButton(int32_t code) {
    return code >= ROLLBACK_INPUT_PAD_FIRST && code <= ROLLBACK_INPUT_PAD_BUTTON_LAST && !IsTrigger(code);
}
bool IsAxis(int32_t code) { return code >= ROLLBACK_INPUT_PAD_AXIS_FIRST && code <= ROLLBACK_INPUT_PAD_AXIS_LAST; }
bool IsRoomCoordinate(int32_t code) { return code == ROLLBACK_INPUT_ROOM_X || code == ROLLBACK_INPUT_ROOM_Y; }
bool IsWindowCoordinate(int32_t code) { return code == ROLLBACK_INPUT_WINDOW_X || code == ROLLBACK_INPUT_WINDOW_Y; }

// Pad 0's device, null when there is none.
const GamepadDevice* Pad() { return Gamepad_Get(0); }

// An analog reading scaled and truncated into [0, max]; NaN reads 0.
uint32_t Scaled(double value, uint32_t max) {
    if (!(value > 0)) return 0;
    // Clamping comes before the cast because converting a double outside the range of uint32_t is
    // undefined.
    return value >= double(max) ? max : uint32_t(value);
}

void RoomMouse(int32_t* roomX, int32_t* roomY) {
    *roomX = 0;
    *roomY = 0;
    IO_WindowToRoom(IO_GetWindowMouseX(0), IO_GetWindowMouseY(0), roomX, roomY);
}

// The field a key code stores, read from the local devices.
uint32_t SampleField(int32_t code) {
    // The tests go from special sources to the general one: a code that matches none of them is
    // read as a keyboard key. A missing pad gives 0 for its buttons, triggers and axes.
    if (IsMouseButton(code)) return IO_ButtonDown(code, 0) ? 1 : 0;
    if (IsPadButton(code)) return Pad() && Pad()->IsButtonDown(Gamepad_TranslateButton(0, code)) ? 1 : 0;
    if (IsTrigger(code)) {
        return Pad() ? Scaled(Pad()->GetButtonValue(Gamepad_TranslateButton(0, code)) * kAnalogScale, kTriggerMax) : 0;
    }
    if (IsAxis(code)) {
        // Adding 1 moves the axis into 0 to 2 so that it can be stored unsigned: -0.5 becomes 0.5
        // × 250 = 125.
        return Pad() ? Scaled((Pad()->GetAxisValue(Gamepad_TranslateAxis(0, code)) + 1.0) * kAnalogScale, kAxisMax) : 0;
    }
    if (IsRoomCoordinate(code)) {
        int32_t roomX, roomY;
        RoomMouse(&roomX, &roomY);
        // A negative coordinate keeps its bit pattern in the full 32 bits, and FieldValue casts it
        // back to a signed number.
        return uint32_t(code == ROLLBACK_INPUT_ROOM_X ? roomX : roomY);
    }
    if (IsWindowCoordinate(code)) {
        // The mask must agree with the 14 bits RollbackInput_KeyWidth gives these codes.
        return uint32_t(code == ROLLBACK_INPUT_WINDOW_X ? IO_GetWindowMouseX(0) : IO_GetWindowMouseY(0)) & kWindowMask;
    }
    if (code == ROLLBACK_INPUT_WHEEL_UP) return IO_WheelUp(0) ? 1 : 0;
    if (code == ROLLBACK_INPUT_WHEEL_DOWN) return IO_WheelDown(0) ? 1 : 0;
    return IO_KeyDown(code) ? 1 : 0;
}

// The value a script reads back from a stored field.
double FieldValue(int32_t code, uint32_t stored) {
    if (IsTrigger(code)) return stored / kAnalogScale;
    // Undoes the shift and scale of SampleField: 375 / 500 × 2 - 1 = 0.5, and 0 gives -1.
    if (IsAxis(code)) return stored / double(kAxisMax) * 2 - 1;
    if (IsRoomCoordinate(code)) return int32_t(stored);
    return stored;
}

// Fields are laid end to end from bit 0, least significant bit of each byte first; a multi-bit
// field puts its most significant bit at its lowest position. Positions past the buffer are
// neither written nor read.
void WriteField(ByteBuffer& buffer, int32_t position, int32_t width, uint32_t value) {
    // With position 6 and width 9, the value's bit 8 goes to bit 6 of byte 0, its bit 7 to bit 7
    // of byte 0, and its bits 6 to 0 to bits 0 to 6 of byte 1.
    for (int32_t i = 0; i < width; ++i) {
        const int32_t bit = position + i;
        if (bit / 8 >= buffer.size()) return;
        const uint8_t mask = uint8_t(1u << (bit % 8));
        if ((value >> (width - 1 - i)) & 1) {
            buffer.data()[bit / 8] |= mask;
        } else {
            // Zero bits are cleared explicitly, so a field can be written over an older value
            // without clearing the buffer first.
            buffer.data()[bit / 8] &= uint8_t(~mask);
        }
    }
}

uint32_t ReadField(const ByteBuffer& buffer, int32_t position, int32_t width) {
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i) {
        const int32_t bit = position + i;
        const uint32_t set = bit / 8 < buffer.size() ? (buffer.data()[bit / 8] >> (bit % 8)) & 1 : 0;
        // The first bit read ends up most significant, matching WriteField: bits 1, 0, 1 build 1,
        // 2, then 5. A position past the buffer still shifts in a 0, so the bits already read keep
        // their weight.
        value = (value << 1) | set;
    }
    return value;
}

// Sorts the definition by key code and sizes one player's input to hold all its fields.
void SortAndSizeDefinition() {
    // The order decides which bit each key takes. A stable sort keeps entries with equal codes in
    // the order they were given.
    std::stable_sort(g_RollbackInput.definition.begin(), g_RollbackInput.definition.end(),
                     [](const InputDefinitionEntry& a, const InputDefinitionEntry& b) { return a.code < b.code; });
    int32_t totalBits = 0;
    for (const InputDefinitionEntry& entry : g_RollbackInput.definition) totalBits += RollbackInput_KeyWidth(entry.code);
    // Rounds up to whole bytes: 12 one-bit keys give (12 + 7) / 8 = 2 bytes.
    g_RollbackInput.inputSize = (totalBits + 7) / 8;
}

// Sets a member of the input struct unless an earlier key of the same label already set it non-zero.
class InputStructWriter {
public:
    explicit InputStructWriter(TVObjectBase* object) : object_(object) {}
    void Set(const std::string& label, double value) {
        // Lets several keys share a label. With "up" on 38 and 87 and only 87 held, 38 sets 0 and
        // 87 then replaces it with 1; with 38 held, its 1 stays. The suffixed names are tracked as
        // labels of their own.
        auto found = set_.find(label);
        if (found != set_.end() && found->second != 0) return;
        set_[label] = value;
        object_->AddReal(label.c_str(), value, 0);
    }

private:
    TVObjectBase* object_;
    std::map<std::string, double> set_;
};

// The three bools of a key from a device's down, pressed and released state.
void SetButtonMembers(TVObjectBase* object, const std::string& label, int32_t down, int32_t pressed, int32_t released) {
    object->AddBool(label.c_str(), down, 0);
    object->AddBool((label + "_pressed").c_str(), pressed, 0);
    object->AddBool((label + "_released").c_str(), released, 0);
}

// A mock key read straight from this machine's devices.
void SetMockMembers(TVObjectBase* object, const InputDefinitionEntry& entry) {
    const int32_t code = entry.code;
    const GamepadDevice* pad = Pad();
    if (IsMouseButton(code)) {
        SetButtonMembers(object, entry.label, IO_ButtonDown(code, 0), IO_ButtonPressed(code, 0),
                         IO_ButtonReleased(code, 0));
    } else if (IsPadButton(code)) {
        // Without a pad no member is written, so what the player's stored input put under the
        // label stays.
        if (!pad) return;
        const int32_t button = Gamepad_TranslateButton(0, code);
        SetButtonMembers(object, entry.label, pad->IsButtonDown(button), pad->IsButtonPressed(button),
                         pad->IsButtonReleased(button));
    } else if (IsTrigger(code)) {
        if (pad) object->AddReal(entry.label.c_str(), pad->GetButtonValue(Gamepad_TranslateButton(0, code)), 0);
    } else if (IsAxis(code)) {
        if (pad) object->AddReal(entry.label.c_str(), pad->GetAxisValue(Gamepad_TranslateAxis(0, code)), 0);
    } else if (IsRoomCoordinate(code)) {
        int32_t roomX, roomY;
        RoomMouse(&roomX, &roomY);
        object->AddInt(entry.label.c_str(), code == ROLLBACK_INPUT_ROOM_X ? roomX : roomY, 0);
    } else if (IsWindowCoordinate(code)) {
        object->AddInt(entry.label.c_str(), code == ROLLBACK_INPUT_WINDOW_X ? IO_GetWindowMouseX(0) : IO_GetWindowMouseY(0), 0);
    } else {
        SetButtonMembers(object, entry.label, IO_KeyDown(code), IO_KeyPressed(code), IO_KeyReleased(code));
    }
}

}  // namespace

RollbackInputState g_RollbackInput;

// The one source of field widths for measuring, sampling and reading; changing a width moves every
// later field. Codes not listed take one bit, and that width is also what gives a key its pressed
// and released members.
int32_t RollbackInput_KeyWidth(int32_t code) {
    if (IsTrigger(code)) return 8;
    if (IsAxis(code)) return 9;
    if (IsRoomCoordinate(code)) return 32;
    if (IsWindowCoordinate(code)) return 14;
    return 1;
}

void RollbackInput_Define(TVObjectBase* definition) {
    bool empty = true;
    // A first walk only looks for a member, so that an empty struct is turned down before the old
    // definition is cleared.
    Rollback_ForEachSetMember(definition, [&](int32_t, RValue*) { empty = false; });
    if (empty) {
        Error_Report("Empty input definition.");
        return;
    }
    g_RollbackInput.definition.clear();
    int32_t totalBits = 0;
    std::set<int32_t> seen;
    // The running total serves the log line alone; SortAndSizeDefinition adds the widths up again.
    // The set of seen codes spans all labels, so a code repeated under another label is reported
    // too.
    auto add = [&](const char* label, int32_t code) {
        if (!seen.insert(code).second) {
            Error_Report("Input definition contains constant %d twice which is not allowed.", code);
        }
        totalBits += RollbackInput_KeyWidth(code);
        Rollback_Log("Pushing '%s' with keycode '%d' to input definition, size %d bits.\n", label, code, totalBits);
        g_RollbackInput.definition.push_back({label, code});
    };
    Rollback_ForEachSetMember(definition, [&](int32_t id, RValue* value) {
        const char* label = Variable_GetName(-1, id);
        const uint32_t kind = Value_Kind(value);
        if (Value_IsNumericKind(kind)) {
            add(label, Value_ToInt32(value));
        } else if (kind == VALUE_ARRAY && value->array) {
            // Each numeric element becomes its own entry under the same label, so {up: [38, 87]}
            // makes two entries and takes two bits.
            RefDynamicArrayOfRValue* array = value->array;
            for (int32_t i = 0; i < array->Length(); ++i) {
                const RValue* element = array->ItemAt(i);
                if (Value_IsNumericKind(Value_Kind(element))) {
                    add(label, Value_ToInt32(element));
                } else {
                    Error_Report("Input definition with label %s is not a real value or array of reals.", label);
                }
            }
        } else {
            Error_Report("Input definition with label %s is not a real value or array of reals.", label);
        }
    });
    // This changes the input size but no buffer. RollbackInput_Resize has to follow before
    // RollbackInput_Distribute, which copies that many bytes per player.
    SortAndSizeDefinition();
}

void RollbackInput_DefineMock(int32_t playerId, TVObjectBase* definition) {
    std::vector<InputDefinitionEntry> entries;
    Rollback_ForEachSetMember(definition, [&](int32_t id, RValue* value) {
        const char* label = Variable_GetName(-1, id);
        if (!Value_IsNumericKind(Value_Kind(value))) Error_Report("Mock definition contains non-real value.");
        const int32_t code = Value_ToInt32(value);
        Rollback_Log("Pushing '%s' with keycode '%d' to mock input definition for player_id %d.\n", label, code,
                     playerId);
        entries.push_back({label, code});
    });
    if (entries.empty()) Error_Report("Empty mock input definition for player_id %d.", playerId);
    // Replaces any earlier mock keys of this player. The list is neither sorted nor measured
    // because mock keys are never packed into a buffer.
    g_RollbackInput.mocks[playerId] = std::move(entries);
}

// Sorting puts space (32) at bit 0, the arrows (37 to 40) at bits 1 to 4 and the letters after
// them, so "w" (87) lands at bit 9, which is bit 1 of byte 1.
void RollbackInput_DefaultDefinition() {
    if (g_RollbackInput.definition.empty()) {
        g_RollbackInput.definition = {{"w", 87},     {"a", 65},  {"s", 83},    {"d", 68},   {"z", 90},    {"x", 88},
                                      {"c", 67},     {"space", 32}, {"up", 38}, {"left", 37}, {"down", 40}, {"right", 39}};
    }
    SortAndSizeDefinition();
}

int32_t RollbackInput_InputSize() { return g_RollbackInput.inputSize; }

void RollbackInput_Resize(int32_t playerCount) {
    // A negative count is treated as no players, since the casts to size_t below would turn it
    // into a huge size.
    const int32_t players = playerCount > 0 ? playerCount : 0;
    g_RollbackInput.playerCount = players;
    g_RollbackInput.local.Resize(g_RollbackInput.inputSize);
    g_RollbackInput.current.resize(size_t(players));
    g_RollbackInput.previous.resize(size_t(players));
    for (int32_t p = 0; p < players; ++p) {
        g_RollbackInput.current[size_t(p)].Resize(g_RollbackInput.inputSize);
        g_RollbackInput.previous[size_t(p)].Resize(g_RollbackInput.inputSize);
    }
    // These two hold all players in one block: with 2 players of 2 bytes each they take 4 bytes,
    // and player 1 starts at byte 2.
    g_RollbackInput.synced.Resize(players * g_RollbackInput.inputSize);
    g_RollbackInput.saved.Resize(players * g_RollbackInput.inputSize);
}

ByteBuffer& RollbackInput_SampleLocal() {
    ByteBuffer& local = g_RollbackInput.local;
    // Also zeroes the spare bits after the last field, which no WriteField call touches, so equal
    // inputs give equal bytes.
    std::fill(local.data(), local.data() + local.size(), uint8_t(0));
    int32_t position = 0;
    for (const InputDefinitionEntry& entry : g_RollbackInput.definition) {
        const int32_t width = RollbackInput_KeyWidth(entry.code);
        WriteField(local, position, width, SampleField(entry.code));
        position += width;
    }
    // The caller gets the shared buffer itself, and the next sample overwrites it.
    return local;
}

ByteBuffer& RollbackInput_SyncedInputs() { return g_RollbackInput.synced; }
ByteBuffer& RollbackInput_SavedInputs() { return g_RollbackInput.saved; }

void RollbackInput_Distribute() {
    const int32_t size = g_RollbackInput.inputSize;
    for (int32_t p = 0; p < g_RollbackInput.playerCount; ++p) {
        const size_t offset = size_t(p) * size_t(size);
        // Must read the saved inputs before the copy after the loop replaces them; otherwise
        // previous would equal current and no key would ever count as pressed or released.
        std::copy_n(g_RollbackInput.saved.data() + offset, size, g_RollbackInput.previous[size_t(p)].data());
        std::copy_n(g_RollbackInput.synced.data() + offset, size, g_RollbackInput.current[size_t(p)].data());
    }
    // Keeps this frame as the next call's previous one. Because the saved inputs travel with the
    // game state, a frame run after a load compares against the frame before it in that state.
    std::copy_n(g_RollbackInput.synced.data(), g_RollbackInput.synced.size(), g_RollbackInput.saved.data());
}

void RollbackInput_GetInputStruct(RValue* out, int32_t playerId, bool withMocks) {
    // Made before the id is checked, so out holds a struct even when the id is refused.
    Struct_Create(out);
    TVObjectBase* object = out->object;
    if (playerId < 0 || playerId >= g_RollbackInput.playerCount) {
        Error_Report("Input player_id %d is out of range.", playerId);
        return;
    }
    const ByteBuffer& current = g_RollbackInput.current[size_t(playerId)];
    const ByteBuffer& previous = g_RollbackInput.previous[size_t(playerId)];
    InputStructWriter writer(object);
    int32_t position = 0;
    for (const InputDefinitionEntry& entry : g_RollbackInput.definition) {
        const int32_t width = RollbackInput_KeyWidth(entry.code);
        const uint32_t now = ReadField(current, position, width);
        // Only one-bit fields are compared with the previous frame. With now 1 and before 0 the
        // key is pressed, with 0 and 1 it is released, and when both are equal neither is set.
        if (width == 1) {
            const uint32_t before = ReadField(previous, position, width);
            writer.Set(entry.label, now);
            writer.Set(entry.label + "_pressed", now && !before);
            writer.Set(entry.label + "_released", before && !now);
        } else {
            writer.Set(entry.label, FieldValue(entry.code, now));
        }
        // Has to advance for every entry, whatever its kind, or all later fields would be read
        // from the wrong bits.
        position += width;
    }
    if (!withMocks) return;
    const auto mock = g_RollbackInput.mocks.find(playerId);
    if (mock == g_RollbackInput.mocks.end()) return;
    // Runs after the stored fields and writes to the object directly, so the writer's rule that an
    // earlier non-zero value stays does not hold for mock keys.
    for (const InputDefinitionEntry& entry : mock->second) SetMockMembers(object, entry);
}

void RollbackInput_Clear() {
    g_RollbackInput.mocks.clear();
    g_RollbackInput.current.clear();
    g_RollbackInput.previous.clear();
    // With no players left, RollbackInput_GetInputStruct refuses every id instead of indexing the
    // emptied vectors. The input size and the local, synced and saved buffers are left as they
    // are.
    g_RollbackInput.playerCount = 0;
}
