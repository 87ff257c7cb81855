// HTTP requests through the runner's layer (start, worker, reaping and the async pass's delivery)
// against plain libcurl transfers of the same URLs from the same test server, in the same run.

#include "BenchSupport.h"

#include "core/objects/AsyncEvents.h"
#include "network/AsyncRequest.h"
#include "network/http/HttpRequest.h"
#include "support/TestHttpServer.h"

#include <curl/curl.h>

#include <thread>

namespace {

constexpr size_t kBigBody = size_t(32) << 20;
constexpr int kSmallGets = 200;

TestHttpServer& Server() {
    static TestHttpServer* server = [] {
        TestHttpServer::BypassProxies();
        auto* made = new TestHttpServer;
        made->Answer("/big", TestHttpServer::Response(200, std::string(kBigBody, 'b')));
        made->Answer("/small", TestHttpServer::Response(200, "small answer"));
        return made;
    }();
    return *server;
}

size_t Append(char* data, size_t size, size_t count, void* into) {
    static_cast<std::string*>(into)->append(data, size * count);
    return size * count;
}

// The baseline: one plain transfer into a string.
void PlainGet(const std::string& url) {
    CURL* easy = curl_easy_init();
    std::string body;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, Append);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    benchmark::DoNotOptimize(body);
}

int s_delivered = 0;
int32_t Count(HTTP_REQ_CONTEXT* record, void*, int32_t* map) {
    benchmark::DoNotOptimize(record->bytesReceived);
    *map = -1;
    ++s_delivered;
    return -1;
}

// count requests of the URL through the runner's layer, delivered by the async pass.
void RunnerGets(const std::string& url, int count) {
    s_delivered = 0;
    for (int i = 0; i < count; ++i) HTTP_StartGet(url.c_str(), 0, Count, nullptr, nullptr);
    while (s_delivered < count) {
        Async_ProcessRequests();
        std::this_thread::yield();
    }
}

void BM_BigBody(benchmark::State& state) {
    const std::string url = Server().Url("/big");
    for (auto _ : state)
        Bench_RatioCounter(state, "ratio_to_plain", 1, [&] { RunnerGets(url, 1); }, [&] { PlainGet(url); });
}
BENCHMARK(BM_BigBody)->Unit(benchmark::kMillisecond)->Iterations(Bench_Count(3));

void BM_SmallGets(benchmark::State& state) {
    const std::string url = Server().Url("/small");
    for (auto _ : state)
        Bench_RatioCounter(state, "ratio_to_plain", 1, [&] { RunnerGets(url, kSmallGets); },
                           [&] {
                               for (int i = 0; i < kSmallGets; ++i) PlainGet(url);
                           });
}
BENCHMARK(BM_SmallGets)->Unit(benchmark::kMillisecond)->Iterations(Bench_Count(3));

}  // namespace

BENCHMARK_MAIN();
