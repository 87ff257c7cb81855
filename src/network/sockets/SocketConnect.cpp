/*
 * Takes a client socket from an address to a usable connection, with an optional login handshake
 * on top. Connect either waits for the whole sequence or, with g_network_async_connect, only
 * starts it. UpdateConnection then has to be called repeatedly; the flags connecting,
 * openingWebSocket and handshaking tell it which stage is pending, and the outcome is posted as an
 * event. Both ways share ProcessOVSHandshake, which moves at most one step per call and never
 * waits for missing bytes.
 */
#include "network/SocketHandshake.h"
#include "network/framing/EnginePacket.h"
#include "network/sockets/NetworkEvents.h"
#include "network/sockets/NetworkSettings.h"
#include "network/sockets/SocketErrors.h"
#include "network/sockets/SocketResolve.h"
#include "network/sockets/TvSocket.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/threads/Timing.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace {

// How long a blocking connect waits at a time between its checks of the clock.
constexpr int kOpenWaitMs = 50;
constexpr int kHandshakeWaitMs = 10;

}  // namespace

// Times are in microseconds and the limit in milliseconds. With a limit of 50000, an age of
// 50000999 divides to 50000 and is still in time; 50001000 gives 50001 and is late.
bool tvSocket::Late(int64_t since, int64_t now) const {
    return (now - since) / 1000 > int64_t(g_network_connect_timeout);
}

// Returns 0 when connected, or when an asynchronous connect is under way, and -1 on failure. Once
// a handle exists, every failure closes it, so no half-made connection stays in the record.
int tvSocket::ConnectWrap(const char* to, int32_t toPort) {
    uint32_t ip = 0;
    if (!Socket_ResolveAddress(to, &ip)) {
        Socket_LogLastError();
        return -1;
    }
    address = platform::Net_AddressText(ip);
    port = toPort;
    CreateHandle();
    if (handle < 0) {
        Socket_TakeErrno();
        Socket_LogLastError();
        return -1;
    }
    platform::Net_SetNoDelay(handle);
    if (platform::Net_SetLinger(handle, true) != 0) g_DebugConsole->Output("Error (0x%08x): Could not set socket option\n", errno);
    // Non-blocking before the connect, so that the time limit is kept here and not by the system.
    if (platform::Net_SetBlocking(handle, false) != 0) g_DebugConsole->Output("ioctlsocket failed with error: %ld\n", long(errno));
    if (platform::Net_ConnectHandle(handle, {ip, uint16_t(toPort)}) < 0) {
        // errno is saved and logged before Close, whose own system call could overwrite it.
        Socket_TakeErrno();
        Socket_LogLastError();
        Close();
        return -1;
    }
    // From here PollConnect finds the outcome, called by UpdateConnection; connectStart is what
    // its time-out counts from.
    if (g_network_async_connect) {
        connecting = true;
        connectStart = Timing_Now();
        return 0;
    }
    const int ready = platform::Net_WaitHandle(handle, true, g_network_connect_timeout);
    // A handle turns ready when its connect fails as well as when it succeeds, so the pending
    // error has to tell the two apart.
    const int failure = ready > 0 ? platform::Net_PendingError(handle) : 0;
    if (ready > 0 && failure == 0) {
        UseConnectedHandle();
        return 0;
    }
    if (ready > 0) {
        Socket_SetLastError(failure);
        Socket_LogLastError();
    }
    g_DebugConsole->Output(ready > 0 ? "Socket error connecting\n" : "Socket timeout connecting\n");
    Close();
    return -1;
}

// A connected handle waits in its reads and sends, but never longer than the record's time-outs:
// a peer that stops reading cannot hold the game.
void tvSocket::UseConnectedHandle() {
    platform::Net_SetBlocking(handle, true);
    // Handles made by CreateHandle have no time-outs yet, so the stored ones are applied now that
    // reads and sends can block.
    SetTimeouts(readTimeout, writeTimeout);
}

// Needs url to be set, which Connect does before calling this.
void tvSocket::StartWebSocket() {
    client = WebSocket_CreateClient(id, *url, subProtocol.empty() ? nullptr : subProtocol.c_str());
    openingWebSocket = true;
}

// In blocking mode 0 means connected and, if asked for, logged in. In asynchronous mode it only
// means started, and the result comes as an event. -1 is a failure reported without an event.
int tvSocket::Connect(const char* to, int32_t toPort, bool handshake) {
    if (IsWebSocket()) {
        try {
            // A URL that cannot be parsed throws; the catch turns that into a logged -1.
            url = std::make_unique<WebSocketURL>(WebSocket_ParseURL(to, kind == eSocketType_wss ? 1 : 0));
        } catch (const std::runtime_error& error) {
            g_DebugConsole->Output("%s\n", error.what());
            return -1;
        }
        if (kind == eSocketType_wss && !url->secure) {
            g_DebugConsole->Output("Socket type is eSocketType_wss, but URL (%s) is insecure - upgrading to wss://\n", to);
            url->secure = 1;
            // Only port 80 moves to 443 with the upgrade; a URL that names 8080 keeps it.
            if (url->port == 80) url->port = 443;
        }
        // Applied after the upgrade, so a port given by the caller wins: 80 passed here stays 80
        // even on a secure socket.
        if (toPort != 0) url->port = uint16_t(toPort);
        address = url->host;
        port = url->port;
    }
    // handshakeWanted makes Opened begin the handshake, and handshakeEnabled lets its step 0 go
    // on.
    handshakeWanted = handshakeEnabled = handshake;
    connectStart = Timing_Now();
    if (IsWebSocket()) {
        StartWebSocket();
    } else {
        const int result = ConnectWrap(to, toPort);
        if (result != 0) {
            g_DebugConsole->Output("Socket ConnectWrap failed error:%d\n", result);
            return -1;
        }
    }
    if (g_network_async_connect) {
        g_DebugConsole->Output("ConnectWrap with g_network_async_connect setting handshake state to %d %d\n", handshake ? 1 : 0, id);
        return 0;
    }
    if (IsWebSocket()) {
        g_DebugConsole->Output("Socket(%d): Waiting for synchronous connection to %s to complete...\n", id, url->host.c_str());
        int opened = 0;
        // The clock is checked between waits, so the limit can be overrun by about one 50 ms wait
        // plus one pass over the servers. An opened value still 0 after the loop is a time-out and
        // fails below.
        while (opened == 0 && !Late(connectStart, Timing_Now())) {
            opened = client->WaitForOpen(kOpenWaitMs);
            Network_ProcessServers();
        }
        // Cleared in either outcome, so that UpdateConnection does not treat the opening as still
        // pending.
        openingWebSocket = false;
        if (opened != 1) {
            client.reset();
            return -1;
        }
    }
    if (handshake) {
        handshakeStep = 0;
        int progress;
        // 1 means go on, 2 done and 0 failed. The loop ends even with a silent peer, because
        // AwaitStep fails a step that is late.
        while ((progress = ProcessOVSHandshake()) == 1) {
            Network_ProcessServers();
            if (IsWebSocket())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            else
                platform::Net_WaitHandle(handle, false, kHandshakeWaitMs);
        }
        if (progress == 0) {
            client.reset();
            openingWebSocket = false;
            Close();
            return -1;
        }
    }
    g_DebugConsole->Output("Socket(%d): Synchronous connection completed\n", id);
    return 0;
}

// The event is posted last, after the connection has been given up, and carries the address and
// port stored at the start.
void tvSocket::FailConnection(bool closeHandle) {
    client.reset();
    if (closeHandle) Close();
    Network_PostConnectResult(id, false, address.c_str(), port);
}

// With a handshake wanted, success is not reported yet: UpdateConnection posts it once the login
// has been confirmed.
void tvSocket::Opened() {
    if (handshakeWanted) {
        handshakeStep = 0;
        handshaking = true;
    } else {
        Network_PostConnectResult(id, true, address.c_str(), port);
    }
}

// Handles one stage per call and returns; the flag set for the next stage is picked up by the next
// call. With no flag set it does nothing.
void tvSocket::UpdateConnection() {
    const int64_t now = Timing_Now();
    if (connecting) {
        const int polled = PollConnect();
        if (polled == 0 && !Late(connectStart, now)) return;
        if (polled == 0)
            g_DebugConsole->Output("Socket(%d): Socket connection timed out (start=%lld, now=%lld)\n", id,
                                   (long long)connectStart, (long long)now);
        connecting = false;
        // Covers both a refused connect and a time-out, where polled is still 0.
        if (polled != 1) return FailConnection(true);
        UseConnectedHandle();
        if (IsWebSocket())
            StartWebSocket();
        else
            Opened();
        return;
    }
    if (openingWebSocket) {
        const int state = client->GetState();
        if (state == 0 && Late(connectStart, now)) {
            g_DebugConsole->Output("Socket(%d): WebSocket connection timed out (start=%lld, now=%lld)\n", id,
                                   (long long)connectStart, (long long)now);
            openingWebSocket = false;
            // The handle is left alone, because the client was made from the URL and not from it.
            return FailConnection(false);
        }
        if (state == 2) {
            openingWebSocket = false;
            return FailConnection(false);
        }
        if (state == 1) {
            openingWebSocket = false;
            Opened();
        }
        return;
    }
    if (handshaking) {
        // Progress 1 changes nothing here, so the handshake goes on at the next call.
        const int progress = ProcessOVSHandshake();
        if (progress == 0) {
            handshaking = false;
            FailConnection(true);
        } else if (progress == 2) {
            handshaking = false;
            Network_PostConnectResult(id, true, address.c_str(), port);
        }
    }
}

// Returns 2 when exactly n bytes were read, 1 when they are not there yet and 0 when they can no
// longer come or have the wrong length.
int tvSocket::ReadExact(uint8_t* buffer, size_t n) {
    if (IsWebSocket()) {
        const uint8_t* bytes = nullptr;
        size_t length = 0;
        bool text = false;
        if (!client || !client->Receive(&bytes, &length, &text)) return client && client->IsClosed() ? 0 : 1;
        // A handshake message must fill one WebSocket message exactly; a byte more or less fails
        // it.
        if (length != n) return 0;
        std::memcpy(buffer, bytes, n);
        return 2;
    }
    if (handle < 0) return 0;
    // A partial message stays unread, so the next call sees it from its first byte. Since all n
    // bytes are waiting before Read, the blocking handle does not stall.
    if (size_t(BytesAvailable()) < n) {
        // A peer that has gone will never send the rest: fail now rather than at the time-out.
        return platform::Net_PeerEnded(handle) ? 0 : 1;
    }
    return Read(buffer, n, 0) == int64_t(n) ? 2 : 0;
}

// Called when a step did not succeed. A read of 2 also fails, because the bytes were complete but
// wrong; only 1 may wait, until the step is late. The step number is just for the log.
int tvSocket::AwaitStep(int read, int step, int64_t now) const {
    if (read != 1) {
        g_DebugConsole->Output("Socket(%d): Handshake step %d failed (format mismatch).\n", id, step);
        return 0;
    }
    if (!Late(stepStart, now)) return 1;
    g_DebugConsole->Output("Socket(%d): Handshake step %d timed out (start=%lld, now=%lld).\n", id, step,
                           (long long)stepStart, (long long)now);
    return 0;
}

// The steps run 0, 1, 3: start the clock, answer the greeting with the login, then check the
// confirmation. Returns 0 for failed, 1 for call again and 2 for finished.
int tvSocket::ProcessOVSHandshake() {
    const int64_t now = Timing_Now();
    if (handshakeStep == 0) {
        stepStart = now;
        if (!handshakeEnabled) {
            g_DebugConsole->Output("ProcessOVSHandshake shouldn't happen %d\n", id);
            return 2;
        }
        g_DebugConsole->Output("Starting OVS handshake for socket(%d) at t=%lld\n", id, (long long)now);
        handshakeStep = 1;
        return 1;
    }
    if (handshakeStep == 1) {
        uint8_t greeting[kSocketGreetingSize];
        const int read = ReadExact(greeting, sizeof greeting);
        if (read == 2 && std::memcmp(greeting, kSocketGreeting, kSocketGreetingSize) == 0) {
            // Zeroed first, so bytes after the three words go out as zeros. The third word states
            // the size of the whole message.
            uint8_t login[kSocketLoginSize] = {};
            Packet_PutWord(login, kSocketLoginWords[0]);
            Packet_PutWord(login + 4, kSocketLoginWords[1]);
            Packet_PutWord(login + 8, kSocketLoginSize);
            if (IsWebSocket())
                client->Send(login, sizeof login, false);
            else
                Send(login, sizeof login);
            g_DebugConsole->Output("Socket(%d): Handshake step 1 completed.\n", id);
            // The clock restarts, so each wait gets the full limit: with 50000 ms the two together
            // may take about 100 seconds.
            stepStart = now;
            handshakeStep = 3;
            return 1;
        }
        return AwaitStep(read, 1, now);
    }
    if (handshakeStep == 3) {
        uint8_t confirmation[kSocketConfirmationSize];
        const int read = ReadExact(confirmation, sizeof confirmation);
        if (read == 2) {
            const uint32_t first = Packet_GetWord(confirmation), second = Packet_GetWord(confirmation + 4), size = Packet_GetWord(confirmation + 8);
            if (first == kSocketConfirmationWords[0] && second == kSocketConfirmationWords[1] && size == kSocketConfirmationSize) {
                g_DebugConsole->Output("ProcessOVSHandshakeData2 returning true %d\n", id);
                g_DebugConsole->Output("Socket(%d): Handshake completed.\n", id);
                return 2;
            }
            g_DebugConsole->Output("ProcessOVSHandshakeData2 failed SIG1 %d SIG2 %d Size %d\n", int(first), int(second), int(size));
        }
        // A confirmation with wrong words arrives here with read at 2 and fails at once.
        return AwaitStep(read, 2, now);
    }
    return 1;
}
