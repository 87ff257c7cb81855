#pragma once

#include <cstdint>

// What attaching and detaching sequence elements asks of the sequence manager. Until sequences
// are built none is installed, and a sequence element stays unattached.
struct LayerSequenceManager {
    // A new sequence instance playing the sequence from the head position, given the element's
    // speed scale when the sequence exists, with its create event run; its id, or -1 when none
    // could be made.
    int32_t (*createInstance)(int32_t sequence, float headPosition, float speedScale);
    // Runs the clean-up event of the instance with that id and releases it.
    void (*destroyInstance)(int32_t instanceId);
};

// Installs the manager (null removes it).
void Layer_SetSequenceManager(const LayerSequenceManager* manager);
