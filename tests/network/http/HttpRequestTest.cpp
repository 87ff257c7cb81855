#include "HttpTestSupport.h"

#include "runtime/threads/Mutex.h"
#include "support/LineRecorder.h"

#include <algorithm>
#include <set>
#include <thread>

namespace {

using Tls = TestHttpServer::Tls;

int32_t StartGet(const std::string& url) { return HTTP_StartGet(url.c_str(), 0, HttpLayerTest::Record, nullptr, nullptr); }

int32_t StateOf(int32_t id) {
    MutexLock lock(Async_HttpMutex());
    for (HTTP_REQ_CONTEXT* record = AsyncRequestQueue; record; record = record->next)
        if (record->id == id) return record->state;
    return -1;
}

const HttpOutcome* OutcomeOf(const std::vector<HttpOutcome>& outcomes, int32_t id) {
    const auto found = std::find_if(outcomes.begin(), outcomes.end(), [&](const HttpOutcome& o) { return o.id == id; });
    return found == outcomes.end() ? nullptr : &*found;
}

class HttpRequestTest : public HttpLayerTest {};

TEST_F(HttpRequestTest, AnswersArriveWithStatusBodyAndHeaders) {
    TestHttpServer server;
    struct Case {
        const char* target;
        int status;
        const char* body;
    } cases[] = {{"/found", 200, "hello"}, {"/missing", 404, "no such page"}};
    std::vector<int32_t> ids;
    for (const Case& c : cases) {
        server.Answer(c.target, TestHttpServer::Response(c.status, c.body, "X-Kind: first\r\nX-Kind: second\r\n"));
        ids.push_back(StartGet(server.Url(c.target)));
    }
    PumpOutcomes(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const HttpOutcome* outcome = OutcomeOf(outcomes, ids[i]);
        ASSERT_NE(outcome, nullptr) << cases[i].target;
        EXPECT_EQ(outcome->httpStatus, cases[i].status);
        EXPECT_EQ(outcome->body, cases[i].body);
        EXPECT_EQ(outcome->errorText, "");
        EXPECT_EQ(outcome->headers.at("X-Kind"), "first") << "a repeated header keeps its first value";
        EXPECT_EQ(outcome->headers.count("HTTP/1.1 200 Test"), 0u) << "the status line is no header";
    }
}

TEST_F(HttpRequestTest, TenRequestsRunEightAtOnceAndTheRestStartOldestFirst) {
    TestHttpServer server;
    std::vector<int32_t> ids;
    for (int i = 0; i < 10; ++i) {
        server.Answer("/" + std::to_string(i), TestHttpServer::Response(200, "ok"), true);
        ids.push_back(StartGet(server.Url("/" + std::to_string(i))));
    }
    std::vector<TestHttpServer::Request> arrived = server.WaitForRequests(8);
    std::set<std::string> running;
    for (const auto& request : arrived) running.insert(request.target);
    EXPECT_EQ(running, (std::set<std::string>{"/0", "/1", "/2", "/3", "/4", "/5", "/6", "/7"}));
    EXPECT_EQ(StateOf(ids[8]), HTTP_STATE_WAITING_GET);
    EXPECT_EQ(StateOf(ids[9]), HTTP_STATE_WAITING_GET);
    for (int released : {3, 5}) {
        server.Release("/" + std::to_string(released));
        const size_t done = outcomes.size() + 1;
        PumpOutcomes(done);
        arrived = server.WaitForRequests(8 + done);
        EXPECT_EQ(arrived.back().target, done == 1 ? "/8" : "/9") << "the oldest waiting request starts next";
    }
    for (int i = 0; i < 10; ++i) server.Release("/" + std::to_string(i));
    PumpOutcomes(10);
    for (const HttpOutcome& outcome : outcomes) EXPECT_EQ(outcome.body, "ok");
}

TEST_F(HttpRequestTest, ABodyWithoutLengthGrowsTheBufferByHalves) {
    TestHttpServer server;
    const std::string body(200000, 'b');
    server.Answer("/big", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
    StartGet(server.Url("/big"));
    PumpOutcomes(1);
    EXPECT_EQ(outcomes[0].body, body);
    EXPECT_EQ(outcomes[0].bufferSize, 294912) << "131072, then 196608, then 294912";
}

TEST_F(HttpRequestTest, RequestsCarryTheirUrlPartsBodiesAndCookies) {
    TestHttpServer server;
    server.Answer("/set", TestHttpServer::Response(200, "", "Set-Cookie: flavour=mint; Path=/\r\n"));
    StartGet(server.Url("/set"));
    PumpOutcomes(1);

    const std::string url = server.Url("/path/page?query=1&b=2");
    const std::string credentials = "http://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/login";
    const std::string form(200000, 'f');
    HTTP_StartGet(url.c_str(), 0, Record, nullptr, nullptr);
    HTTP_StartGet(credentials.c_str(), 0, Record, nullptr, nullptr);
    HTTP_StartPost(server.Url("/form").c_str(), form.c_str(), Record, nullptr, nullptr);
    HTTP_StartRequest(server.Url("/with").c_str(), "PUT", "X-Mine: 1\r\n", "data", Record, nullptr, nullptr, -1, false);
    HTTP_StartRequest(server.Url("/without").c_str(), "PUT", "", "data", Record, nullptr, nullptr, -1, true);
    PumpOutcomes(6);
    std::map<std::string, TestHttpServer::Request> byTarget;
    for (const auto& request : server.WaitForRequests(6)) byTarget[request.target] = request;

    EXPECT_EQ(byTarget.count("/path/page?query=1&b=2"), 1u) << "the path and query as given, on the URL's port";
    EXPECT_NE(byTarget["/login"].head.find("Authorization: Basic dXNlcjpzZWNyZXQ="), std::string::npos);
    EXPECT_EQ(byTarget["/form"].method, "POST");
    EXPECT_EQ(byTarget["/form"].body, form) << "a long body is sent whole";
    EXPECT_NE(byTarget["/form"].head.find("Content-Type: application/x-www-form-urlencoded"), std::string::npos);
    EXPECT_EQ(byTarget["/with"].method, "PUT");
    EXPECT_EQ(byTarget["/with"].body, "data");
    EXPECT_NE(byTarget["/with"].head.find("X-Mine: 1"), std::string::npos);
    EXPECT_NE(byTarget["/with"].head.find("Cookie: flavour=mint"), std::string::npos) << "the stored cookie goes along";
    EXPECT_EQ(byTarget["/without"].head.find("Cookie:"), std::string::npos) << "no-cookies sends none";
}

TEST_F(HttpRequestTest, FailuresAreLoggedOnlyOnceScriptsUseHttp) {
    LineRecorder console;
    tagIConsole* previous = std::exchange(g_DebugConsole, &console);
    const std::string url = "dict://127.0.0.1:1/word";
    for (bool used : {false, true}) {
        HTTP_SetUsed(used);
        StartGet(url);
        PumpOutcomes(used ? 2 : 1);
        EXPECT_EQ(console.Has("HttpError:"), used) << console.Text();
    }
    HTTP_SetUsed(false);
    g_DebugConsole = previous;
}

TEST_F(HttpRequestTest, RequestsStartedFromAnotherThreadComplete) {
    TestHttpServer server;
    server.Answer("/x", TestHttpServer::Response(200, "x"));
    std::thread extension([&] {
        for (int i = 0; i < 5; ++i) StartGet(server.Url("/x"));
    });
    for (int i = 0; i < 5; ++i) StartGet(server.Url("/x"));
    extension.join();
    PumpOutcomes(10);
    for (const HttpOutcome& outcome : outcomes) EXPECT_EQ(outcome.body, "x");
}

TEST_F(HttpRequestTest, HttpsIsVerifiedAgainstTheTrustedAuthority) {
    struct Case {
        Tls tls;
        bool succeeds;
    } cases[] = {{Tls::Authority, true}, {Tls::SelfSigned, false}, {Tls::OtherHost, false}};
    for (const Case& c : cases) {
        TestHttpServer server(c.tls);
        server.Answer("/secure", TestHttpServer::Response(200, "secret"));
        outcomes.clear();
        StartGet(server.Url("/secure"));
        PumpOutcomes(1);
        EXPECT_EQ(outcomes[0].body, c.succeeds ? "secret" : "") << int(c.tls);
        EXPECT_EQ(outcomes[0].errorText.empty(), c.succeeds) << outcomes[0].errorText;
        if (!c.succeeds) {
            EXPECT_EQ(outcomes[0].errorText.rfind("InternetConnect: ", 0), 0u) << outcomes[0].errorText;
        }
    }
}

TEST_F(HttpRequestTest, BrokenAndHostileServersGiveFailedRequests) {
    HTTP_Settings().stallSeconds = 1;
    HTTP_Settings().maxResponseBytes = 1 << 20;
    TestHttpServer server;
    std::string manyLines = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 100000; ++i) manyLines += "X-Header-" + std::to_string(i) + ": value\r\n";
    struct Case {
        const char* name;
        std::string answer;
        const char* step;
        size_t bytesKept;
        bool held = false;
    } cases[] = {
        {"status line not HTTP", "FOO/1.0 200 OK\r\n\r\nbody", "HttpSendRequest", 0},
        {"headers without their end", "HTTP/1.1 200 OK\r\nX-A: 1\r\n", "HttpSendRequest", 0},
        {"a 2 MiB header line", "HTTP/1.1 200 OK\r\nX-Big: " + std::string(2 << 20, 'a') + "\r\n\r\n", "HttpSendRequest", 0},
        {"100000 header lines", manyLines + "\r\n", "HttpSendRequest", 0},
        {"Content-Length 2^40", "HTTP/1.1 200 OK\r\nContent-Length: 1099511627776\r\n\r\nabc", "InternetReadFile", 0},
        {"a body past the cap", "HTTP/1.1 200 OK\r\n\r\n" + std::string((1 << 20) + 10, 'c'), "InternetReadFile",
         size_t(1) << 20},
        {"a bad chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n",
         "InternetReadFile", 0},
        {"a close mid-body", "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + std::string(100, 'd'), "InternetReadFile",
         100},
        {"a silent server", "", "HttpSendRequest", 0, true},
        {"a redirect to a file", "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n",
         "HttpSendRequest", 0},
    };
    std::map<int32_t, const Case*> byId;
    for (const Case& c : cases) {
        const std::string target = std::string("/") + std::to_string(byId.size());
        server.Answer(target, c.answer, c.held);
        byId[StartGet(server.Url(target))] = &c;
    }
    const Case dict{"a dict URL", "", "InternetConnect", 0};
    byId[StartGet("dict://127.0.0.1:" + std::to_string(server.Port()) + "/word")] = &dict;
    PumpOutcomes(byId.size());
    for (const HttpOutcome& outcome : outcomes) {
        const Case& c = *byId.at(outcome.id);
        EXPECT_EQ(outcome.errorText.rfind(std::string(c.step) + ": ", 0), 0u) << c.name << ": " << outcome.errorText;
        EXPECT_EQ(outcome.errorText.back(), '\n') << c.name;
        if (c.bytesKept < 1000) {
            EXPECT_EQ(outcome.body.size(), c.bytesKept) << c.name;
        }
        EXPECT_LE(outcome.body.size(), size_t(1) << 20) << c.name;
        EXPECT_LE(outcome.bufferSize, (1 << 20) + 1) << c.name;
    }
}

TEST_F(HttpRequestTest, ShutdownEndsTransfersHeldOpen) {
    TestHttpServer server;
    server.Answer("/held", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\npartial", true);
    StartGet(server.Url("/held"));
    StartGet(server.Url("/held"));
    server.WaitForRequests(2);
    Async_DiscardRequests();
    EXPECT_EQ(AsyncRequestQueue, nullptr);
    EXPECT_TRUE(outcomes.empty()) << "discarded requests are not delivered";
}

}  // namespace
