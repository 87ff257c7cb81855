/*
 * Creates the shared socket mutex inside call_once, so threads racing on first use all get a
 * finished one.
 */
#include "network/sockets/SocketLock.h"

#include "runtime/threads/Mutex.h"

#include <mutex>

Mutex* Socket_Mutex() {
    static Mutex mutex;
    static std::once_flag made;
    std::call_once(made, [] { Mutex_Create(&mutex, "SocketMutex"); });
    return &mutex;
}

void Socket_Lock() { Mutex_Lock(Socket_Mutex()); }
void Socket_Unlock() { Mutex_Unlock(Socket_Mutex()); }
