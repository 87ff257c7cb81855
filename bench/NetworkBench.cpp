// The per-frame network pass over idle sockets and an idle server's clients, against one poll over
// the same descriptors; and reliable datagrams through the pass, against plain framed ones, measured
// in the same run.
#include "BenchSupport.h"

#include "network/Network.h"
#include "network/reliable/ReliableUdp.h"
#include "network/server/TvServer.h"
#include "network/sockets/NetworkEvents.h"
#include "network/sockets/SocketTable.h"
#include "network/sockets/TvSocket.h"
#include "support/PostedNetworkEvents.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

// BM_IdleNetworkUpdate times Network_Update over 500 idle datagram sockets and 500 connected
// server clients, alternating with a bare poll over the same descriptors. BM_ReliableRoundTrip
// sends datagrams between two sockets, first plain and then reliable, and compares the total
// times. Both make their sockets with BoundDatagramSocket, drain events with DiscardNetworkEvents,
// and end with Network_Shutdown.
constexpr int kIdle = 500;
constexpr int kPasses = 200;
constexpr int kDatagrams = 10000;
// RoundTrip sends whole batches only, so kDatagrams should stay a multiple of this: 10,000 / 100
// is 100 batches.
constexpr int kBatch = 100;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A datagram socket of the table bound to 127.0.0.1 at a port the system picks.
int32_t BoundDatagramSocket(uint16_t* port) {
    // The table entry and the socket point at each other through the slot id. The handle must
    // exist before Bind, and the port is known only after it, because binding to port 0 leaves the
    // choice to the system.
    const int32_t id = Socket_AllocateSlot();
    auto* socket = new tvSocket(eSocketType_udp);
    Socket_Entry(id)->socket = socket;
    socket->id = id;
    socket->AllocReceiveBuffer(65536);
    socket->CreateHandle();
    socket->Bind({htonl(INADDR_LOOPBACK), 0});
    platform::NetAddress bound;
    socket->LocalAddress(&bound);
    if (port) *port = bound.port;
    return id;
}

void BM_IdleNetworkUpdate(benchmark::State& state) {
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    // Some 1,500 descriptors are open at once: 500 datagram sockets and both ends of 500
    // connections. A common soft limit of 1024 would not do, so it is raised to the hard limit.
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
    setenv("RUNNER_SERVER_BIND", "127.0.0.1", 1);
    std::vector<pollfd> handles;
    for (int i = 0; i < kIdle; ++i) handles.push_back({Socket_Entry(BoundDatagramSocket(nullptr))->socket->handle, POLLIN, 0});
    const int32_t serverId = Network_CreateServer(eSocketType_tcp, 0, tvServer::kDefaultMaxClients, true);
    if (serverId < 0) return state.SkipWithError("no server");
    tvServer* server = Socket_Entry(serverId)->server;
    platform::NetAddress bound;
    // The server was created with port 0, so its real port is read from the listener before any
    // client connects.
    server->Listener()->LocalAddress(&bound);
    std::vector<int> clients;
    for (int i = 0; i < kIdle; ++i) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(bound.port);
        if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return state.SkipWithError("no connect");
        clients.push_back(fd);
        // Running the pass after each connect lets the server take connections up as they come,
        // instead of letting 500 queue at the listener.
        Network_Update();
    }
    while (server->ClientCount() < kIdle) Network_Update();
    // Slots can be empty. The server's ends join the datagram sockets in the poll set, which makes
    // 1,000 descriptors.
    for (tvSocket* record : server->Clients().Slots())
        if (record) handles.push_back({record->handle, POLLIN, 0});
    // Events from the connection phase are dropped here so that they don't carry over into the
    // timed passes.
    DiscardNetworkEvents();

    double update = 0, polled = 0;
    for (auto _ : state) {
        // Both sides run 200 passes within each iteration, so a change in machine load tends to
        // touch both. The poll has a timeout of 0 and returns at once. Totals of 30 ms and 20 ms
        // would give a ratio of 1.5.
        auto start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < kPasses; ++pass) Network_Update();
        update += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (int pass = 0; pass < kPasses; ++pass) benchmark::DoNotOptimize(poll(handles.data(), nfds_t(handles.size()), 0));
        polled += Seconds(start);
    }
    state.counters["ratio_to_poll"] = update / polled;
    DiscardNetworkEvents();
    Network_Shutdown();
    // These are raw descriptors outside the socket table, so they are closed here.
    for (int fd : clients) close(fd);
    unsetenv("RUNNER_SERVER_BIND");
}
BENCHMARK(BM_IdleNetworkUpdate)->Unit(benchmark::kMillisecond)->Iterations(Bench_Count(5));

// Sends every datagram from one socket to the other in batches, running the pass until each batch
// has been delivered; the time of the whole exchange.
double RoundTrip(int32_t from, uint16_t toPort, int32_t to, bool reliable) {
    // Both ends switch mode together, before the first datagram is sent.
    Socket_Entry(from)->socket->reliable = Socket_Entry(to)->socket->reliable = reliable;
    const std::vector<uint8_t> payload(64, 0x42);
    pollfd receiving{Socket_Entry(to)->socket->handle, POLLIN, 0};
    const auto start = std::chrono::steady_clock::now();
    for (int sent = 0; sent < kDatagrams; sent += kBatch) {
        for (int i = 0; i < kBatch; ++i)
            Network_SendUDP(from, "127.0.0.1", toPort, payload.data(), int32_t(payload.size()), true);
        // The count grows by the number of events discarded after each pass, and the next batch
        // waits until it reaches 100. This limits a batch to 100 payloads of 64 bytes, or 6,400
        // bytes.
        for (int delivered = 0; delivered < kBatch; delivered += DiscardNetworkEvents()) {
            // The wait ends as soon as something arrives, and after 100 ms at the latest, so the
            // pass still runs when nothing comes in.
            poll(&receiving, 1, 100);
            Network_Update();
        }
    }
    return Seconds(start);
}

void BM_ReliableRoundTrip(benchmark::State& state) {
    uint16_t port = 0;
    const int32_t from = BoundDatagramSocket(nullptr);
    const int32_t to = BoundDatagramSocket(&port);
    double reliable = 0, plain = 0;
    for (auto _ : state) {
        plain += RoundTrip(from, port, to, false);
        reliable += RoundTrip(from, port, to, true);
        // The reset comes after the reliable run and before the next iteration turns the same two
        // sockets back to plain.
        Rely_Reset();
    }
    state.counters["ratio_to_plain"] = reliable / plain;
    Network_Shutdown();
}
BENCHMARK(BM_ReliableRoundTrip)->Unit(benchmark::kMillisecond)->Iterations(Bench_Count(3));

}  // namespace

BENCHMARK_MAIN();
