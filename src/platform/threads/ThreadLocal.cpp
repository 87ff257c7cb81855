#include "platform/threads/ThreadLocal.h"

#include <pthread.h>

namespace platform {

int ThreadLocal_Alloc() {
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0) return -1;
    return int(key);  // keys are small indices (at most PTHREAD_KEYS_MAX)
}

bool ThreadLocal_Set(int index, void* value) {
    return pthread_setspecific(pthread_key_t(index), value) == 0;
}

}  // namespace platform
