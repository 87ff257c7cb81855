#pragma once

// Whether the caller runs on the main thread: the thread that started the process, which runs the
// frame loop and all script code and alone may touch the collector's tables and the runner's lists.
bool Thread_IsMainThread();
