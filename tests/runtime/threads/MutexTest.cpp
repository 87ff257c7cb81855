#include "runtime/threads/Mutex.h"

#include <gtest/gtest.h>

TEST(Mutex, OwnerMayReenter) {
    Mutex m;
    Mutex_Create(&m, "Test");
    {
        MutexLock outer(&m);
        MutexLock inner(&m);  // a non-re-entrant lock would deadlock here
    }
    Mutex_Destroy(&m);
    EXPECT_EQ(m.section, nullptr);
}
