#include "runtime/threads/MainThread.h"

#include <thread>

namespace {

// Static initialisation runs on the thread that starts the process.
const std::thread::id s_mainThreadId = std::this_thread::get_id();

}  // namespace

bool Thread_IsMainThread() { return std::this_thread::get_id() == s_mainThreadId; }
