#include "core/startup/Runner.h"
#include "runtime/memory/MemoryManager.h"

int main(int argc, char** argv) {
    MemoryManager_Init();
    // The process ends as every other end the runner decides does: consoles flushed, no destructors.
    Runner_ExitProcess(Runner_Main(argc, argv));
}
