#pragma once

#include "network/rollback/ByteBuffer.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct RValue;
struct TVObjectBase;

// Player input as a rollback game exchanges and saves it: a small bit field per player and frame,
// laid out by an input definition that maps script labels to key codes. Main thread only.

struct InputDefinitionEntry {
    std::string label;
    int32_t code;
};

// Key codes with a source other than a keyboard key.
enum RollbackInputCode : int32_t {
    ROLLBACK_INPUT_MOUSE_FIRST = 1,
    ROLLBACK_INPUT_MOUSE_LAST = 5,
    ROLLBACK_INPUT_PAD_FIRST = 32769,
    ROLLBACK_INPUT_PAD_TRIGGER_LEFT = 32775,
    ROLLBACK_INPUT_PAD_TRIGGER_RIGHT = 32776,
    ROLLBACK_INPUT_PAD_BUTTON_LAST = 32784,
    ROLLBACK_INPUT_PAD_AXIS_FIRST = 32785,
    ROLLBACK_INPUT_PAD_AXIS_LAST = 32788,
    ROLLBACK_INPUT_ROOM_X = 40960,
    ROLLBACK_INPUT_ROOM_Y = 40961,
    ROLLBACK_INPUT_WINDOW_X = 40962,
    ROLLBACK_INPUT_WINDOW_Y = 40963,
    ROLLBACK_INPUT_WHEEL_UP = 40964,
    ROLLBACK_INPUT_WHEEL_DOWN = 40965,
};

// The definition, the players' input buffers and the mock definitions. Owned by this module and
// changed through the functions below; tests start from a fresh one.
struct RollbackInputState {
    std::vector<InputDefinitionEntry> definition;  // sorted by key code
    int32_t inputSize = 0;
    int32_t playerCount = 0;
    ByteBuffer local;
    std::vector<ByteBuffer> current;
    std::vector<ByteBuffer> previous;
    ByteBuffer synced;
    ByteBuffer saved;
    std::map<int32_t, std::vector<InputDefinitionEntry>> mocks;
};
extern RollbackInputState g_RollbackInput;

// Bits a key code's field takes: the bits needed for its largest stored value.
int32_t RollbackInput_KeyWidth(int32_t code);

// rollback_define_input: the struct's members become the definition, each a key code or an array
// of them under the member's name. A struct without members is reported and changes nothing.
void RollbackInput_Define(TVObjectBase* definition);
// rollback_define_mock_input: the keys of this machine that drive the player in a sync test.
void RollbackInput_DefineMock(int32_t playerId, TVObjectBase* definition);
// The default definition (w a s d z x c, space and the arrows) when none was given; sorts it and
// sets the input size.
void RollbackInput_DefaultDefinition();
// Bytes of one player's input.
int32_t RollbackInput_InputSize();
// Sizes every input buffer for that many players; a buffer whose size changes starts zeroed.
void RollbackInput_Resize(int32_t playerCount);
// This frame's sample of the local devices, laid out by the definition.
ByteBuffer& RollbackInput_SampleLocal();
// Every player's input as the session's synchronisation writes it, player i at i × input size.
ByteBuffer& RollbackInput_SyncedInputs();
// The last frame's inputs of every player, saved and loaded with the game state.
ByteBuffer& RollbackInput_SavedInputs();
// After a synchronisation: each player's previous input becomes its part of the saved inputs and
// its current one its part of the synced inputs; then the synced inputs become the saved ones.
void RollbackInput_Distribute();
// rollback_get_input's struct for the player into out: one member per label, and for one-bit
// fields the label's "_pressed" and "_released" against the previous frame. With mocks (a sync
// test), the player's mock keys are read from this machine's devices over it. An id outside the
// players is reported and gives an empty struct.
void RollbackInput_GetInputStruct(RValue* out, int32_t playerId, bool withMocks);
// Forgets the mock definitions and the players' buffers; the definition stays.
void RollbackInput_Clear();
