/*
 * Initialises the memory manager and exits with 0, ignoring its arguments.
 */
#include "runtime/MemoryManager.h"

int main(int /*argc*/, char** /*argv*/) {
    MemoryManager_Init();
    return 0;
}
