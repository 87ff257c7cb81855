#pragma once

// Ends the process at once with the exit code, once the consoles are flushed: no game event,
// destructor or exit handler runs. Every end of the process that the runner decides goes here.
[[noreturn]] void Runner_ExitProcess(int code);
