#pragma once

#include "network/AsyncRequest.h"
#include "network/http/HttpRequest.h"
#include "support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

// What a finished request showed its process step.
struct HttpOutcome {
    int32_t id;
    int32_t httpStatus;
    std::string body;
    int32_t bufferSize;
    std::map<std::string, std::string> headers;
    std::string errorText;
};

// Every test of the HTTP layer: nothing goes through a proxy, the test authority is trusted and the
// settings are the defaults again at the end, with every request ended.
class HttpLayerTest : public ::testing::Test {
public:
    // The process step that records an outcome in outcomes.
    static int32_t Record(HTTP_REQ_CONTEXT* record, void* userData, int32_t* mapId);

protected:
    void SetUp() override;
    void TearDown() override;

    // Reaps workers and delivers finished records, as the async pass does but without events,
    // until the condition holds; fails the test when it does not within a generous bound.
    void PumpUntil(const std::function<bool()>& condition);
    // Pumps until count outcomes have arrived.
    void PumpOutcomes(size_t count);
    // Delivers the finished records once: the pass's own order, process then cleanup.
    static void DeliverFinished();

    static std::vector<HttpOutcome>* s_outcomes;
    std::vector<HttpOutcome> outcomes;
};
