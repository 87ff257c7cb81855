/*
 * Runs a client WebSocket connection on a background thread, so that its owner can poll it without
 * blocking. That thread connects, over TLS when the URL asks for it, makes the HTTP upgrade and
 * then loops: queued sends become masked frames, received bytes become whole messages, and it
 * sleeps until the descriptor is ready or the waker is used. The two sides share the opening
 * state, one ready message and the send queue, each under its own lock. Reading pauses until a
 * ready message is taken, so a slow caller holds the server back instead of filling memory.
 */
#include "data/encodings/Base64.h"
#include "data/encodings/SHA1.h"
#include "network/sockets/SocketResolve.h"
#include "network/websocket/WebSocketClient.h"
#include "network/websocket/WebSocketFrame.h"
#include "platform/net/Socket.h"
#include "platform/net/TlsStream.h"
#include "runtime/diagnostics/Console.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The opening answer's head, and the body of a refused answer that is logged.
constexpr size_t kMaxAnswerHead = 16 * 1024;
// Also the amount read when the refusal carries no Content-Length, unless the server ends the
// connection sooner.
constexpr size_t kMaxRefusedBody = 64 * 1024;
constexpr size_t kReadChunk = 4096;
constexpr char kAcceptGuid[] = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// Text that goes into the request line or a header must not be able to end it.
bool SafeHeaderText(const std::string& text) {
    // A space would split the request line and a CR or LF would start a new header. The unsigned
    // type matters: as signed chars, UTF-8 bytes above 0x7F would be negative and be refused here.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7F) return false;
    // Empty text passes, which a client without a sub-protocol relies on.
    return true;
}

// The answer RFC 6455 expects for a key: the SHA-1 of the key's Base64 text joined with the GUID,
// itself in Base64. The 20 digest bytes become 28 characters and a terminator, which fit the
// 40-byte buffer.
std::string AcceptFor(const std::string& key) {
    SHA1Context sha;
    sha.Reset();
    const std::string joined = key + kAcceptGuid;
    sha.Input(reinterpret_cast<const uint8_t*>(joined.data()), joined.size());
    sha.Result();
    uint8_t digest[20];
    // The hash words are written high byte first whatever the machine's byte order: 0x01234567
    // gives 01 23 45 67.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = uint8_t(sha.hash[i] >> (24 - 8 * j));
    char text[40];
    Base64_Encode(digest, 20, text, sizeof text);
    return text;
}

// The value of a header of the answer's head (the name matched without case), or empty.
std::string HeaderValue(const std::string& head, const char* name) {
    const size_t nameLength = std::strlen(name);
    // Starting at the first line end skips the status line. The head passed in keeps its last
    // CRLF, so the final step lands exactly on head.size() and the length test below fails without
    // underflow.
    for (size_t at = head.find("\r\n"); at != std::string::npos; at = head.find("\r\n", at + 2)) {
        const size_t line = at + 2;
        if (head.size() - line > nameLength && strncasecmp(head.c_str() + line, name, nameLength) == 0 &&
            head[line + nameLength] == ':') {
            size_t start = line + nameLength + 1;
            while (start < head.size() && head[start] == ' ') ++start;
            size_t end = head.find("\r\n", start);
            if (end == std::string::npos) end = head.size();
            while (end > start && head[end - 1] == ' ') --end;
            return head.substr(start, end - start);
        }
    }
    return {};
}

// No two of the three locks are held at once, so they need no order among themselves. Members
// without a lock belong to the background thread while it runs; the destructor touches the
// descriptor only after the join.
class StreamWebSocketClient final : public WebSocketClient {
public:
    StreamWebSocketClient(int32_t socketId, const WebSocketURL& url, const char* subProtocol)
        : socketId_(socketId), url_(url), subProtocol_(subProtocol ? subProtocol : "") {
        // Started in the body, when every other member is initialised, because Run uses them at
        // once.
        thread_ = std::thread([this] { Run(); });
    }

    ~StreamWebSocketClient() override {
        // The flag is set before the wake, so the thread finds it when its wait returns. The join
        // must come before the close, or the thread could still be using the descriptor.
        stop_ = true;
        waker_.Wake();
        thread_.join();
        platform::Net_CloseHandle(fd_);
    }

    int GetState() override {
        std::lock_guard lock(stateLock_);
        // open_ is never cleared, so a connection that opened and was later lost still answers 1;
        // IsClosed tells the two apart.
        return open_ ? 1 : failed_ ? 2 : 0;
    }

    int WaitForOpen(int milliseconds) override {
        std::unique_lock lock(stateLock_);
        // Tested under the lock before any sleep, so a result that came before the call returns at
        // once and a spurious wakeup does not end the wait. A timeout leaves both flags false and
        // answers 0.
        const auto settled = [this] { return open_ || failed_; };
        if (milliseconds < 0)
            stateChanged_.wait(lock, settled);
        else
            stateChanged_.wait_for(lock, std::chrono::milliseconds(milliseconds), settled);
        return open_ ? 1 : failed_ ? 2 : 0;
    }

    bool Send(const uint8_t* bytes, size_t length, bool text) override {
        bool open;
        {
            std::lock_guard lock(stateLock_);
            open = open_;
        }
        {
            std::lock_guard lock(receiveLock_);
            if (closed_) {
                g_DebugConsole->Output("Attempted to send packet on closed WebSocket\n");
                open = false;
            }
        }
        if (!open) return false;
        {
            std::lock_guard lock(sendLock_);
            // The bytes are copied, so the caller may reuse its buffer. True means queued, not
            // written: a connection lost afterwards can still drop the message.
            sendQueue_.push_back({std::vector<uint8_t>(bytes, bytes + length), text});
        }
        waker_.Wake();
        return true;
    }

    bool Receive(const uint8_t** bytes, size_t* length, bool* text) override {
        {
            std::lock_guard lock(stateLock_);
            if (!open_) return false;
        }
        std::lock_guard lock(receiveLock_);
        if (closed_ || !messageReady_) return false;
        // The caller's pointer refers to handed_, which the background thread never touches, so a
        // new message can arrive in ready_ meanwhile. A call that returns false leaves handed_
        // alone, and with it the earlier pointer.
        handed_.swap(ready_);
        ready_.clear();
        messageReady_ = false;
        *bytes = handed_.data();
        *length = handed_.size();
        *text = messageIsText_;
        // The thread stopped reading while the message was ready and may be asleep without
        // watching for input; this makes it go on.
        waker_.Wake();
        return true;
    }

    bool IsClosed() override {
        std::lock_guard lock(receiveLock_);
        return closed_;
    }

private:
    struct Outgoing {
        std::vector<uint8_t> bytes;
        bool text;
    };

    void SetState(bool open) {
        {
            std::lock_guard lock(stateLock_);
            (open ? open_ : failed_) = true;
        }
        stateChanged_.notify_all();
    }

    // Logs the line (unless the client is stopping) and settles the opening as failed; false.
    bool Fail(const char* line) {
        // Stopping makes the waits fail too, and that is no connection error worth a line.
        if (!stop_) g_DebugConsole->Output(line, socketId_);
        SetState(false);
        return false;
    }

    // Marks the connection lost, with its line; false, for the reads that end on it. The line goes
    // out first, so that whoever finds the client closed finds it logged too.
    bool MarkClosed() {
        g_DebugConsole->Output("Socket(%d) - Lost connection to %s\n", socketId_, url_.host.c_str());
        {
            std::lock_guard lock(receiveLock_);
            closed_ = true;
        }
        return false;
    }

    // Waits until the descriptor is ready for what is asked or the client is woken; false when the
    // client is stopping or the wait failed.
    bool WaitReady(bool readable, bool writable) {
        // Tested on both sides of the wait, since the stop can come before it or be what ended it.
        if (stop_) return false;
        return platform::Net_WaitHandleOrWake(fd_, readable, writable, waker_) && !stop_;
    }

    // What a TLS call that could not go on waits for, else the given direction.
    bool WaitTls(bool writing) {
        // A TLS read may have to write first, and a write may have to read, so the direction of
        // the call alone could wait for the wrong event.
        if (tls_ && tls_->Waiting() != platform::TlsWait::None) writing = tls_->Waiting() == platform::TlsWait::Write;
        return WaitReady(!writing, writing);
    }

    // One read or write without waiting: the count, 0 when it would wait, -1 on failure or the end.
    int64_t ReadOnce(void* bytes, size_t size) {
        if (tls_) return tls_->Read(bytes, size);
        const int64_t got = platform::Net_ReadHandle(fd_, bytes, size, 0);
        if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
        // A plain read gives 0 at the end of the stream, but here 0 means "would wait", so the end
        // becomes -1.
        return got == 0 ? -1 : got;
    }

    int64_t WriteOnce(const void* bytes, size_t size) {
        if (tls_) return tls_->Write(bytes, size);
        const int64_t sent = platform::Net_WriteHandle(fd_, bytes, size, 0);
        if (sent < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? 0 : -1;
        return sent;
    }

    bool WriteAll(const std::string& bytes) {
        // A write may take only part: if 200 of 300 bytes go out, the next round starts at 200. It
        // waits only when nothing was taken.
        for (size_t at = 0; at < bytes.size();) {
            const int64_t sent = WriteOnce(bytes.data() + at, bytes.size() - at);
            if (sent < 0) return false;
            at += size_t(sent);
            if (sent == 0 && !WaitTls(true)) return false;
        }
        return true;
    }

    // Appends what arrives to the text, waiting for at least one byte; false at the end or failure.
    bool ReadMore(std::string* into) {
        char chunk[kReadChunk];
        for (;;) {
            const int64_t got = ReadOnce(chunk, sizeof chunk);
            if (got < 0) return false;
            if (got > 0) {
                into->append(chunk, size_t(got));
                return true;
            }
            if (!WaitTls(false)) return false;
        }
    }

    bool ConnectStream() {
        uint32_t ip = 0;
        if (!Socket_ResolveAddress(url_.host.c_str(), &ip)) return false;
        fd_ = platform::Net_CreateHandle(false);
        // Non-blocking before the connect, so that the connect returns at once and the waiting
        // happens in WaitReady, which a stop can interrupt. On any failure here the descriptor
        // stays in fd_ for the destructor to close.
        if (fd_ < 0 || platform::Net_SetBlocking(fd_, false) != 0) return false;
        platform::Net_SetNoDelay(fd_);
        const int started = platform::Net_ConnectHandle(fd_, {ip, url_.port});
        if (started < 0) return false;
        // Becoming writable only says that the attempt has ended; the pending error says whether
        // it succeeded.
        if (started > 0 && (!WaitReady(false, true) || platform::Net_PendingError(fd_) != 0)) return false;
        if (!url_.secure) return true;
        tls_ = platform::TlsStream::Open(fd_, url_.host.c_str());
        if (!tls_) return false;
        for (;;) {
            // 0 means the handshake needs the descriptor again, in the direction WaitTls asks the
            // stream for.
            const int done = tls_->Handshake();
            if (done != 0) return done > 0;
            if (!WaitTls(false)) return false;
        }
    }

    // Sends the upgrade request and reads the answer's head; the bytes after it stay in *rest.
    bool Upgrade(std::string* rest) {
        if (!SafeHeaderText(url_.host) || !SafeHeaderText(url_.path) || !SafeHeaderText(subProtocol_))
            return Fail("Socket(%d): Error add request headers (error code 0)\n");
        // A fresh key for each connection; its 16 bytes make 24 Base64 characters and a
        // terminator.
        uint8_t nonce[16];
        char key[32];
        if (!platform::Net_RandomBytes(nonce, sizeof nonce)) return Fail("Socket(%d): WebSocket connection failed\n");
        Base64_Encode(nonce, sizeof nonce, key, sizeof key);
        std::string request = "GET " + url_.path + " HTTP/1.1\r\nHost: " + url_.host + ":" + std::to_string(url_.port) +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                              "\r\nSec-WebSocket-Version: 13\r\n";
        if (!subProtocol_.empty()) request += "Sec-WebSocket-Protocol: " + subProtocol_ + "\r\n";
        request += "\r\n";
        if (!WriteAll(request)) return Fail("Socket(%d): WebSocket connection failed\n");
        std::string answer;
        size_t headEnd;
        // The whole answer is searched each time, so an end of head split between two reads is
        // still found.
        while ((headEnd = answer.find("\r\n\r\n")) == std::string::npos) {
            if (answer.size() > kMaxAnswerHead || !ReadMore(&answer)) return Fail("Socket(%d): Bad response (error code 0)\n");
        }
        // The loop tests the size before a read, so the last chunk can complete a head beyond the
        // limit: 16000 bytes pass the test and a chunk of up to 4096 follows. This refuses such a
        // head.
        if (headEnd + 4 > kMaxAnswerHead) return Fail("Socket(%d): Bad response (error code 0)\n");
        // Two of the four end bytes are kept, so the last header also ends in CRLF.
        const std::string head = answer.substr(0, headEnd + 2);
        *rest = answer.substr(headEnd + 4);
        // The status is the number after the first space, as in "HTTP/1.1 101"; an answer without
        // a space counts as status 0 and is refused.
        const size_t space = head.find(' ');
        const unsigned status = space == std::string::npos ? 0 : unsigned(std::strtoul(head.c_str() + space + 1, nullptr, 10));
        if (status != 101) {
            if (!stop_) g_DebugConsole->Output("Socket(%d): Bad HTTP response code from server (%u)\n", socketId_, status);
            // Logged before the state settles, so a caller that sees the failure finds the
            // server's explanation already in the log. Until then the state stays at connecting.
            LogRefusedBody(head, rest);
            SetState(false);
            return false;
        }
        // Only a server that worked on this very key can give the matching value, so a stale or
        // unrelated 101 answer is refused.
        if (HeaderValue(head, "Sec-WebSocket-Accept") != AcceptFor(key))
            return Fail("Socket(%d): WebSocket upgrade failed (error code 0)\n");
        return true;
    }

    // Body already holds what arrived behind the head, and reading goes on from there. A failed
    // read or a stop ends the gathering early, and what came is used.
    void LogRefusedBody(const std::string& head, std::string* body) {
        const std::string lengthText = HeaderValue(head, "Content-Length");
        const size_t wanted = lengthText.empty() ? kMaxRefusedBody : std::min<size_t>(std::strtoull(lengthText.c_str(), nullptr, 10), kMaxRefusedBody);
        while (body->size() < wanted && ReadMore(body)) {
        }
        // Reads come in chunks and can overshoot: with 5000 wanted, two full chunks give 8192
        // bytes, cut back to 5000.
        if (body->size() > wanted) body->resize(wanted);
        if (stop_) return;
        for (size_t start = 0; start < body->size();) {
            size_t end = body->find('\n', start);
            if (end == std::string::npos) end = body->size();
            g_DebugConsole->Output("Socket(%d): %s\n", socketId_, body->substr(start, end - start).c_str());
            start = end + 1;
        }
    }

    void Run() {
        if (!ConnectStream()) {
            // ConnectStream only returns false, so the state is settled here; Upgrade settles it
            // itself on each of its failures.
            Fail("Socket(%d): WebSocket connection failed\n");
            return;
        }
        std::string rest;
        if (!Upgrade(&rest)) return;
        g_DebugConsole->Output("Socket(%d): WebSocket connection established\n", socketId_);
        SetState(true);
        // A server may send frames straight behind its answer. Those bytes have left the
        // descriptor already and would be lost if they were not taken over.
        incoming_.assign(rest.begin(), rest.end());
        Traffic();
    }

    void QueueFrame(uint8_t opcode, const uint8_t* payload, size_t length) {
        // The frame is built in place at the end of the buffer, masked as RFC 6455 demands of
        // clients: 5 payload bytes take 11. The room is exact, so a failure means no random key
        // was had, and the buffer shrinks back so that no half frame is sent.
        size_t size = WebSocket_HeaderSize(length, true) + length;
        const size_t at = outgoing_.size();
        outgoing_.resize(at + size);
        if (!WebSocket_WriteOpcodeFrame(outgoing_.data() + at, &size, payload, length, true, opcode)) outgoing_.resize(at);
    }

    // Takes whole frames out of what arrived; false when the connection must end.
    bool TakeFrames() {
        for (;;) {
            {
                std::lock_guard lock(receiveLock_);
                // Nothing behind a ready message is looked at, a close frame included, so the
                // caller gets the last message before the connection counts as closed. consumed_
                // keeps the place for the next call.
                if (messageReady_) return true;
            }
            WebSocketFrameHeader header;
            const size_t available = incoming_.size() - consumed_;
            const int read = WebSocket_ReadFrameHeader(incoming_.data() + consumed_, available, &header);
            // A server never masks its frames (RFC 6455 5.1).
            if (read < 0 || (read > 0 && header.masked)) return MarkClosed();
            if (read == 0) break;
            const bool data = header.opcode < kWsClose;
            // A continuation is valid only inside a fragmented message, and a new text or binary
            // frame only outside one. Control frames are exempt, as they may come between
            // fragments.
            if (data && (header.opcode == kWsContinuation) != assembling_) return MarkClosed();
            // Judged on the declared length, before the payload is buffered, and over all
            // fragments together: with a cap of 16777216 and 16000000 bytes gathered, the next
            // fragment may bring 777216.
            if (data && header.length > WebSocket_MessageCap() - assembly_.size()) {
                g_DebugConsole->Output("Socket(%d): WebSocket message larger than %zu bytes - closing connection\n",
                                       socketId_, WebSocket_MessageCap());
                return MarkClosed();
            }
            // The header was read whole, so the subtraction cannot wrap. Nothing is consumed yet:
            // the same header is read again once more bytes are in.
            if (available - header.headerSize < header.length) break;
            const uint8_t* payload = incoming_.data() + consumed_ + header.headerSize;
            const size_t length = size_t(header.length);
            consumed_ += header.headerSize + length;
            // One pong waits at most: a peer that pings without reading the answers cannot make the
            // client hold ever more (RFC 6455 lets a pong answer only some of the pings).
            if (header.opcode == kWsPing && outgoingSent_ >= pongEnd_) {
                QueueFrame(kWsPong, payload, length);
                // A 5-byte pong put into an empty buffer ends at 11; further pings go unanswered
                // until 11 bytes are written.
                pongEnd_ = outgoing_.size();
            }
            if (header.opcode == kWsClose) {
                // The close is echoed, and the last Flush in Traffic makes one attempt to send it
                // after the loop ends.
                QueueFrame(kWsClose, payload, length);
                return MarkClosed();
            }
            if (!data) continue;
            // Only the first frame of a message names its kind, so it is remembered across the
            // continuations.
            if (header.opcode != kWsContinuation) assemblingText_ = header.opcode == kWsText;
            assembly_.insert(assembly_.end(), payload, payload + length);
            assembling_ = !header.final;
            if (header.final) {
                std::lock_guard lock(receiveLock_);
                // The swap passes the message on without copying it. ready_ was emptied by
                // Receive, so assembly_ starts the next message empty.
                ready_.swap(assembly_);
                assembly_.clear();
                messageIsText_ = assemblingText_;
                messageReady_ = true;
            }
        }
        // Keep only the unread bytes; the buffer never holds more than one frame beyond them.
        incoming_.erase(incoming_.begin(), incoming_.begin() + ptrdiff_t(consumed_));
        consumed_ = 0;
        return true;
    }

    void TakeSends() {
        std::deque<Outgoing> taken;
        {
            std::lock_guard lock(sendLock_);
            // The queue is emptied in one step, so the copying and masking below never hold up a
            // caller in Send.
            taken.swap(sendQueue_);
        }
        for (const Outgoing& message : taken)
            QueueFrame(message.text ? kWsText : kWsBinary, message.bytes.data(), message.bytes.size());
    }

    // Writes what waits without blocking; false on failure.
    bool Flush() {
        while (outgoingSent_ < outgoing_.size()) {
            const int64_t sent = WriteOnce(outgoing_.data() + outgoingSent_, outgoing_.size() - outgoingSent_);
            if (sent < 0) return false;
            // Not a failure: the unsent rest stays in place, and Traffic then waits until the
            // descriptor can be written.
            if (sent == 0) return true;
            outgoingSent_ += size_t(sent);
        }
        outgoing_.clear();
        outgoingSent_ = 0;
        // pongEnd_ is a position in outgoing_ and must go back with it, or later pings would be
        // taken as still having a pong waiting.
        pongEnd_ = 0;
        return true;
    }

    void Traffic() {
        uint8_t chunk[kReadChunk];
        while (!stop_) {
            TakeSends();
            // TakeFrames comes before Flush, so a pong it queues goes out in the same round.
            if (!TakeFrames() || !Flush()) break;
            bool ready;
            {
                std::lock_guard lock(receiveLock_);
                ready = messageReady_;
            }
            if (!ready) {
                // Reads repeat until one gives 0 before the thread waits for input, since bytes
                // already held inside the TLS stream would not make the descriptor readable.
                const int64_t got = ReadOnce(chunk, sizeof chunk);
                if (got < 0) {
                    MarkClosed();
                    return;
                }
                if (got > 0) {
                    incoming_.insert(incoming_.end(), chunk, chunk + got);
                    continue;
                }
            }
            const bool writing = outgoingSent_ < outgoing_.size() || (tls_ && tls_->Waiting() == platform::TlsWait::Write);
            // With a message ready, input is not waited for: unread bytes would end each wait at
            // once and the loop would spin. The wake from Receive resumes the reading.
            if (!WaitReady(!ready, writing)) break;
        }
        Flush();
    }

    const int32_t socketId_;
    const WebSocketURL url_;
    const std::string subProtocol_;

    std::mutex stateLock_;
    std::condition_variable stateChanged_;
    bool open_ = false;
    bool failed_ = false;

    std::mutex receiveLock_;
    std::vector<uint8_t> ready_;
    std::vector<uint8_t> handed_;
    bool messageReady_ = false;
    bool messageIsText_ = false;
    bool closed_ = false;

    std::mutex sendLock_;
    std::deque<Outgoing> sendQueue_;

    // The thread's own: the connection, the bytes read and not yet taken, the message being put
    // together and the bytes waiting to be written.
    std::atomic<bool> stop_{false};
    platform::NetWaker waker_;
    int fd_ = -1;
    std::unique_ptr<platform::TlsStream> tls_;
    std::vector<uint8_t> incoming_;
    // How much of the front of incoming_ has been taken; trimming once per pass avoids moving the
    // rest for each frame.
    size_t consumed_ = 0;
    std::vector<uint8_t> assembly_;
    // True from a data frame that is not final until the final one of its message.
    bool assembling_ = false;
    bool assemblingText_ = false;
    std::vector<uint8_t> outgoing_;
    size_t outgoingSent_ = 0;
    size_t pongEnd_ = 0;  // where the last pong queued ends in outgoing_; sent once outgoingSent_ passes it
    // Declared last, so it is the last member to be initialised.
    std::thread thread_;
};

}  // namespace

// The result is never null; a connection that cannot be made shows later as state 2.
std::unique_ptr<WebSocketClient> WebSocket_CreateClient(int32_t socketId, const WebSocketURL& url, const char* subProtocol) {
    return std::make_unique<StreamWebSocketClient>(socketId, url, subProtocol);
}
