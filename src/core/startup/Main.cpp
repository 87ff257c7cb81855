#include "core/startup/Runner.h"
#include "runtime/memory/MemoryManager.h"

int main(int argc, char** argv) {
    MemoryManager_Init();
    // Worker threads are still running here: the process ends without running static destructors.
    Runner_ExitProcess(Runner_Main(argc, argv));
}
