#pragma once

namespace platform {

// Ends the process at once with the code (taken modulo 256), running no destructors or exit
// handlers: worker threads may still hold locks that those would wait for. Callers flush what
// must reach its destination first.
[[noreturn]] void ProcessExit_Now(int code);

}  // namespace platform
