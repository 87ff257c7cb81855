/*
 * Checks when a GET request calls its completion and its deleter, and with which record. Both
 * callbacks append a line to the vector behind s_seen, so comparing that vector checks the order
 * of the calls as well as their content. The tests start requests and then run an async pass or
 * discard the queue.
 */
#include "core/objects/AsyncEvents.h"
#include "core/services/Http.h"
#include "network/AsyncRequest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What the completions and deleters saw, in order.
std::vector<std::string>* s_seen = nullptr;

int32_t Complete(const HttpResult& result, void* record, int32_t* mapId) {
    s_seen->push_back(std::string("complete ") + static_cast<const char*>(record) + " " + result.url + " status " +
                      std::to_string(result.status) + " size " + std::to_string(result.size) +
                      (result.data ? " data" : " no data"));
    *mapId = -1;
    return -1;
}

void Delete(void* record) { s_seen->push_back(std::string("delete ") + static_cast<const char*>(record)); }

class HttpTest : public ::testing::Test {
protected:
    void SetUp() override { s_seen = &seen; }
    // Discarding calls the deleters of requests still queued, and Delete writes through s_seen, so
    // the pointer is cleared afterwards.
    void TearDown() override {
        Async_DiscardRequests();
        s_seen = nullptr;
    }
    std::vector<std::string> seen;
};

TEST_F(HttpTest, GetsCompleteAtTheNextAsyncPassWithoutData) {
    char first[] = "a", second[] = "b";
    ASSERT_TRUE(HTTP_StartGet("http://example.invalid/a.png", 5, Complete, Delete, first));
    ASSERT_TRUE(HTTP_StartGet("http://example.invalid/b.png", 5, Complete, Delete, second));
    EXPECT_TRUE(seen.empty()) << "nothing completes while the request starts";
    Async_ProcessRequests();
    EXPECT_EQ(seen, (std::vector<std::string>{"complete a http://example.invalid/a.png status 0 size 0 no data", "delete a",
                                              "complete b http://example.invalid/b.png status 0 size 0 no data", "delete b"}));
    EXPECT_EQ(AsyncRequestQueue, nullptr);
}

// HTTP_StartGet takes over the record even when it returns false, so a caller must not free it
// again. The refused record is deleted at once and comes first in the list, while the kept one
// waits for the discard.
TEST_F(HttpTest, DiscardedAndRefusedGetsStillFreeTheirRecords) {
    char kept[] = "kept", refused[] = "refused";
    ASSERT_TRUE(HTTP_StartGet("http://example.invalid/", 5, Complete, Delete, kept));
    EXPECT_FALSE(HTTP_StartGet(nullptr, 5, Complete, Delete, refused));
    Async_DiscardRequests();
    EXPECT_EQ(seen, (std::vector<std::string>{"delete refused", "delete kept"}));
}

}  // namespace
