// Messages echoed through a WebSocket client of the runner against the same bytes echoed over a
// plain TCP connection, measured in the same run: framing, masking and the client's thread should
// cost a small multiple of the bare connection.
#include "BenchSupport.h"

#include "network/websocket/WebSocketClient.h"
#include "support/LoopbackSockets.h"
#include "support/TestHttpServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMessages = 10000;
constexpr size_t kMessageSize = 1024;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Sends every message, then takes every echo; the time of the whole exchange.
double EchoThroughWebSocket(WebSocketClient* client) {
    const std::vector<uint8_t> message(kMessageSize, 0x42);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kMessages; ++i) client->Send(message.data(), message.size(), false);
    for (int received = 0; received < kMessages;) {
        const uint8_t* bytes = nullptr;
        size_t length = 0;
        bool text = false;
        if (client->Receive(&bytes, &length, &text))
            ++received;
        else
            std::this_thread::yield();
    }
    return Seconds(start);
}

// A loopback echo of the same bytes: a thread writes, this one reads them back.
double EchoThroughTcp(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 0;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const std::vector<uint8_t> message(kMessageSize, 0x42);
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] {
        for (int i = 0; i < kMessages; ++i) send(fd, message.data(), message.size(), MSG_NOSIGNAL);
    });
    Bench_ReceiveAll(fd, kMessages * kMessageSize);
    const double seconds = Seconds(start);
    writer.join();
    close(fd);
    return seconds;
}

void BM_WebSocketEcho(benchmark::State& state) {
    TestHttpServer server;
    server.AnswerWebSocket("/echo", [](TestWebSocketPeer& peer) {
        std::string payload;
        uint8_t opcode = 0;
        while (peer.ReadMessage(&payload, &opcode)) peer.SendFrame(opcode, payload);
    });
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.Port()) + "/echo";
    auto client = WebSocket_CreateClient(0, WebSocket_ParseURL(url.c_str(), 0), nullptr);
    if (client->WaitForOpen(-1) != 1) return state.SkipWithError("the WebSocket did not open");

    // The plain echo: one connection, read and written back until it ends.
    const int listener = Loopback_Bind(64);
    if (listener < 0) return state.SkipWithError("no loopback listener");
    const uint16_t port = Loopback_Port(listener);
    std::thread echo([listener] {
        for (int fd; (fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            char chunk[65536];
            for (ssize_t got; (got = recv(fd, chunk, sizeof chunk, 0)) > 0;) send(fd, chunk, size_t(got), MSG_NOSIGNAL);
            close(fd);
        }
    });

    double webSocket = 0, tcp = 0;
    for (auto _ : state) {
        tcp += EchoThroughTcp(port);
        webSocket += EchoThroughWebSocket(client.get());
    }
    state.counters["ratio_to_tcp"] = webSocket / tcp;
    state.SetBytesProcessed(state.iterations() * int64_t(kMessages * kMessageSize));
    shutdown(listener, SHUT_RDWR);
    close(listener);
    echo.join();
}
BENCHMARK(BM_WebSocketEcho)->Unit(benchmark::kMillisecond)->Iterations(Bench_Count(5));

}  // namespace

BENCHMARK_MAIN();
