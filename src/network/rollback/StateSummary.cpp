/*
 * Prints a readable digest of a saved state: frame, room, instances, inputs and random state, in
 * the order they lie in the buffer. The instances are rebuilt as temporary objects to get their
 * names and positions, and the position where their list ends tells where the inputs begin.
 */
#include "network/rollback/OVSessionListener.h"

#include "core/objects/ObjectTable.h"
#include "data/buffers/BufferDataType.h"
#include "data/buffers/IBuffer.h"
#include "functions/Random.h"
#include "network/rollback/RollbackDeserializer.h"
#include "network/rollback/RollbackInput.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/instances/Instance.h"

#include <cstring>
#include <vector>

void Rollback_PrintStateSummary(const uint8_t* buffer, int32_t length) {
    const int32_t size = buffer && length > 0 ? length : 0;
    // A state too short for its head reads as frame 0 in room 0.
    uint64_t frame = 0;
    int32_t room = 0;
    if (size >= kRollbackStateHeadBytes) {
        // Copied bytewise, as the buffer need not be aligned for these types.
        std::memcpy(&frame, buffer, sizeof frame);
        std::memcpy(&room, buffer + sizeof frame, sizeof room);
    }
    g_DebugConsole->Output("** state summary **\n");
    g_DebugConsole->Output("current frame: %d, current room: %d\n", int(frame), room);
    g_DebugConsole->Output("size: %d bytes\n\n", size);

    std::vector<CInstance*> instances;
    // Where the bytes after the instances begin. If the list cannot be read it stays at the end of
    // the state, so no inputs are printed and the random state shows zeros.
    int64_t rest = size;
    if (size >= kRollbackStateHeadBytes) {
        IBuffer state(size, buffer_fixed, 1);
        state.WriteBytes(buffer, 1, size);
        state.position = kRollbackStateHeadBytes;
        rest = Rollback_ReadInstanceList(&state, instances) ? state.position : size;
    }
    g_DebugConsole->Output("number of instances: %d\n", int(instances.size()));
    for (const CInstance* instance : instances) {
        g_DebugConsole->Output("- %s, x: %4f, y: %4f\n", Object_GetName(instance->objectIndex), double(instance->x),
                               double(instance->y));
    }
    g_DebugConsole->Output("\n");
    // The rebuilt instances belong to this function and are deleted directly.
    for (CInstance* instance : instances) delete instance;

    // The inputs and the random state, as far as the state holds them.
    const int64_t inputBytes = RollbackInput_SavedInputs().size();
    g_DebugConsole->Output("\ninput data:\n");
    for (int64_t i = 0; i < inputBytes && rest + i < size; ++i) g_DebugConsole->Output("%02x ", buffer[rest + i]);
    g_DebugConsole->Output("\n");
    RandomState random{};
    // Copied only if it fits whole; otherwise the zeros stay.
    if (rest + inputBytes + int64_t(sizeof random) <= size) std::memcpy(&random, buffer + rest + inputBytes, sizeof random);
    g_DebugConsole->Output("random state:\n");
    g_DebugConsole->Output("seed: %d\n", int(random.seed));
    g_DebugConsole->Output("index: %d\n", int(random.index));
    g_DebugConsole->Output("state: ");
    for (uint32_t word : random.words) g_DebugConsole->Output("%04x ", word);
    g_DebugConsole->Output("\n");
}
