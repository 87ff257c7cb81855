#pragma once

#include <mutex>

namespace platform {

// The lock under every runtime Mutex. Re-entrant: the thread that holds it may enter it again,
// as the runner's locking relies on.
class CriticalSection {
public:
    void Enter() { mutex_.lock(); }
    void Leave() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace platform
