// Framed 64-byte messages from a loopback client through a server's pass to delivered networking
// events, over TCP and as WebSocket frames, against receiving the same bytes with plain recv in the
// same run: cutting, event maps and buffers should cost a small multiple of the bare reads.
#include "BenchSupport.h"

#include "network/SocketHandshake.h"
#include "network/framing/EnginePacket.h"
#include "network/server/TvServer.h"
#include "network/sockets/NetworkEvents.h"
#include "network/sockets/SocketTable.h"
#include "network/sockets/TvSocket.h"
#include "network/websocket/WebSocketFrame.h"
#include "support/PostedNetworkEvents.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMessages = 100000;
constexpr size_t kPayload = 64;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Takes the port in host byte order. A refused connection closes the descriptor before returning
// -1, so a failed call leaves nothing open.
int ConnectLoopback(uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    return connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 ? fd : (close(fd), -1);
}

// send may take only part of the bytes, so the loop resumes from the count already sent.
// MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end the
// process. On an error it returns without telling the caller.
void SendAll(int fd, const std::vector<uint8_t>& bytes) {
    for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t got = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (got <= 0) return;
        sent += size_t(got);
    }
}

// Drops what it reads; its use is to take the handshake bytes off the stream. It blocks until n
// bytes have come, or returns early when the peer closes or recv fails.
void ReadExactly(int fd, size_t n) {
    std::vector<uint8_t> chunk(n);
    for (size_t got = 0; got < n;) {
        const ssize_t read = recv(fd, chunk.data() + got, n - got, 0);
        if (read <= 0) return;
        got += size_t(read);
    }
}

// Two fixed words, then the message's own size at offset 8; the bytes after them stay zero.
std::vector<uint8_t> Login() {
    std::vector<uint8_t> login(kSocketLoginSize, 0);
    Packet_PutWord(login.data(), kSocketLoginWords[0]);
    Packet_PutWord(login.data() + 4, kSocketLoginWords[1]);
    Packet_PutWord(login.data() + 8, kSocketLoginSize);
    return login;
}

std::vector<uint8_t> MaskedFrame(const std::vector<uint8_t>& payload) {
    // The header's length depends on the payload's, so it is asked for first to size the vector.
    // WebSocket_WriteFrame takes the size by pointer.
    size_t size = WebSocket_HeaderSize(payload.size(), true) + payload.size();
    std::vector<uint8_t> frame(size);
    WebSocket_WriteFrame(frame.data(), &size, payload.data(), payload.size(), true, false);
    return frame;
}

// What the client sends: every message as an engine packet, each in a frame of its own on a
// WebSocket.
std::vector<uint8_t> Traffic(bool webSocket) {
    // The fill covers the header bytes too, so the header must be written after it; the 64 payload
    // bytes stay 0x42.
    std::vector<uint8_t> packet(kEnginePacketHeader + kPayload, 0x42);
    Packet_PutHeader(packet.data(), kPayload);
    const std::vector<uint8_t> one = webSocket ? MaskedFrame(packet) : packet;
    std::vector<uint8_t> all;
    // Reserving the full size up front spares the 100,000 appends any reallocation.
    all.reserve(one.size() * kMessages);
    for (int i = 0; i < kMessages; ++i) all.insert(all.end(), one.begin(), one.end());
    return all;
}

// Runs the server's passes until the count of data events came.
void ProcessUntil(tvServer* server, int wanted, int* delivered) {
    while (*delivered < wanted) {
        // The poll list is rebuilt on each pass from the slots in use at that moment. The 100 ms
        // limit lets Process run even when no client has sent anything.
        std::vector<pollfd> handles;
        for (tvSocket* record : server->Clients().Slots())
            if (record) handles.push_back({record->handle, POLLIN, 0});
        poll(handles.data(), nfds_t(handles.size()), 100);
        server->Process();
        *delivered += DiscardNetworkEvents();
    }
}

// A framed server with one logged-in client; the time of delivering every message.
double ThroughServer(bool webSocket, const std::vector<uint8_t>& traffic) {
    // The slot's entry gets the server before Init runs. If Init returns nonzero, the whole
    // exchange is skipped and the time returned is 0.
    const int32_t id = Socket_AllocateSlot();
    auto* server = new tvServer(false);
    Socket_Entry(id)->server = server;
    double seconds = 0;
    if (server->Init(webSocket ? eSocketType_ws : eSocketType_tcp, 0, 4) == 0) {
        server->SetId(id);
        // The port is read back from the listener, since none is fixed here. The server runs in
        // this same thread, so each handshake step below must call Process itself until the
        // expected state is reached. The client is looked up at id + 1, which relies on it taking
        // the slot right after the server's.
        const int fd = ConnectLoopback(uint16_t(server->Listener()->port));
        int delivered = 0;
        if (webSocket) {
            const std::string request = "GET / HTTP/1.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
            SendAll(fd, std::vector<uint8_t>(request.begin(), request.end()));
            while (server->ClientCount() == 0 || Socket_Entry(id + 1)->socket->state != eSocketState_awaitingLogin) server->Process();
            // The answer, then the greeting in its frame.
            ReadExactly(fd, 129 + 2 + kSocketGreetingSize);
            SendAll(fd, MaskedFrame(Login()));
        } else {
            while (server->ClientCount() == 0) server->Process();
            // The greeting is taken off the stream before the login goes out; over TCP both travel
            // without a frame.
            ReadExactly(fd, kSocketGreetingSize);
            SendAll(fd, Login());
        }
        while (Socket_Entry(id + 1)->socket->state != eSocketState_connected) server->Process();
        // Events posted by connecting and logging in are dropped here, so that they do not count
        // towards the messages. The clock starts after this, which leaves the handshake out of the
        // time.
        DiscardNetworkEvents();
        const auto start = std::chrono::steady_clock::now();
        // The sender needs a thread of its own. The payloads alone are 6.4 MB, and a blocking send
        // of that from this thread could fill the socket buffers and wait for reads that only this
        // thread makes.
        std::thread writer([&] { SendAll(fd, traffic); });
        ProcessUntil(server, kMessages, &delivered);
        // Taken before the join, so that the thread's end is not timed. The join must still
        // precede close, because the writer uses fd.
        seconds = Seconds(start);
        writer.join();
        close(fd);
    }
    // The server is released through its slot, not deleted here. Discarding afterwards keeps
    // leftover events out of the next run.
    FreeSocket(id);
    DiscardNetworkEvents();
    return seconds;
}

// The same bytes read with plain recv.
double ThroughRecv(const std::vector<uint8_t>& traffic) {
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address still has port 0, so the kernel picks a free one; getsockname then writes it
    // back for the client to use.
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    // Connecting before accept works in one thread because the kernel completes the connection in
    // the listen backlog.
    const int fd = ConnectLoopback(ntohs(address.sin_port));
    const int accepted = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    const auto start = std::chrono::steady_clock::now();
    std::thread writer([&] { SendAll(fd, traffic); });
    Bench_ReceiveAll(accepted, traffic.size());
    const double seconds = Seconds(start);
    writer.join();
    close(fd);
    close(accepted);
    close(listener);
    return seconds;
}

void Run(benchmark::State& state, bool webSocket) {
    // Set before any server is created; the last argument replaces a value already in the
    // environment.
    setenv("RUNNER_SERVER_BIND", "127.0.0.1", 1);
    const std::vector<uint8_t> traffic = Traffic(webSocket);
    double server = 0, plain = 0;
    for (auto _ : state) {
        // Both ways run in each iteration, so that changes in machine load touch both. The counter
        // divides the sums: plain times of 10 and 30 with server times of 40 and 60 give 100 / 40
        // = 2.5, not the mean of 4 and 2.
        plain += ThroughRecv(traffic);
        server += ThroughServer(webSocket, traffic);
    }
    state.counters["ratio_to_recv"] = server / plain;
    state.SetItemsProcessed(state.iterations() * kMessages);
}

void BM_FramedTcpMessages(benchmark::State& state) { Run(state, false); }
void BM_FramedWebSocketMessages(benchmark::State& state) { Run(state, true); }
// The iteration count is set explicitly, so the library does not choose one by running time.
BENCHMARK(BM_FramedTcpMessages)->Unit(benchmark::kMillisecond)->Iterations(Bench_Count(2));
BENCHMARK(BM_FramedWebSocketMessages)->Unit(benchmark::kMillisecond)->Iterations(Bench_Count(2));

}  // namespace

BENCHMARK_MAIN();
