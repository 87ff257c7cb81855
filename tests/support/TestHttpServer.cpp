/*
 * Serves scripted HTTP and WebSocket answers to clients in the test process, over plain sockets or
 * OpenSSL. An accept thread gives each connection its own thread, which reads one request, records
 * it, and then either runs a WebSocket script or writes the raw answer stored for the target. One
 * mutex guards the scripts, the recorded requests and the open descriptors, and one condition
 * variable announces new requests, releases and the stop. Connection threads drop the mutex before
 * they write an answer or run a script, so a slow client does not block the others. The destructor
 * wakes the threads, joins them and only then frees what they use.
 */
#include "support/TestHttpServer.h"

#include "support/LoopbackSockets.h"
#include "support/TestCertificates.h"

#include <gtest/gtest.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/sha.h>
#include <openssl/ssl.h>

#include <csignal>
#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds every wait of a test on the server, so that a fault fails the test instead of hanging it.
constexpr auto kWaitBound = std::chrono::seconds(60);
// Checked before each read, so a head can pass it by up to one chunk before the loop in Serve
// gives up.
constexpr size_t kMaxRequestHead = 1 << 16;

// The caller owns the returned context. One private key fits whichever certificate is picked.
SSL_CTX* MakeContext(TestHttpServer::Tls tls) {
    const char* certificate = tls == TestHttpServer::Tls::OtherHost    ? test_certificates::kOtherHost
                              : tls == TestHttpServer::Tls::SelfSigned ? test_certificates::kSelfSigned
                                                                       : test_certificates::kServer;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    // A length of -1 makes OpenSSL take the text up to its terminating null.
    BIO* certificateBio = BIO_new_mem_buf(certificate, -1);
    BIO* keyBio = BIO_new_mem_buf(test_certificates::kServerKey, -1);
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    EXPECT_EQ(SSL_CTX_use_certificate(context, x509), 1);
    EXPECT_EQ(SSL_CTX_use_PrivateKey(context, key), 1);
    // The context holds its own references to the certificate and key, so these are released here.
    X509_free(x509);
    EVP_PKEY_free(key);
    BIO_free(certificateBio);
    BIO_free(keyBio);
    return context;
}

// One connection's reads and writes, through TLS when the server speaks it.
class Channel {
public:
    // With a context, the TLS handshake runs inside the constructor and blocks the connection's
    // thread. A client that rejects the certificate leaves handshaken_ false, and Serve then reads
    // nothing.
    Channel(int fd, SSL_CTX* context) : fd_(fd) {
        if (!context) return;
        ssl_ = SSL_new(context);
        SSL_set_fd(ssl_, fd);
        handshaken_ = SSL_accept(ssl_) == 1;
    }
    ~Channel() {
        // SSL_free does not close a descriptor given through SSL_set_fd; Serve closes it.
        if (ssl_) SSL_free(ssl_);
    }
    bool Ready() const { return !ssl_ || handshaken_; }
    ssize_t Read(char* into, size_t size) { return ssl_ ? SSL_read(ssl_, into, int(size)) : recv(fd_, into, size, 0); }
    // Loops because one call may take only part of the bytes. The 1 MiB cap per call also keeps
    // the length within the int that SSL_write takes. An empty string succeeds without a write.
    bool WriteAll(const std::string& bytes) {
        for (size_t at = 0; at < bytes.size();) {
            const size_t part = std::min<size_t>(bytes.size() - at, 1 << 20);
            const ssize_t wrote = ssl_ ? SSL_write(ssl_, bytes.data() + at, int(part))
                                       : send(fd_, bytes.data() + at, part, MSG_NOSIGNAL);
            if (wrote <= 0) return false;
            at += size_t(wrote);
        }
        return true;
    }
    void Close() {
        // Sends the TLS close notice, so the client can tell a finished answer from a cut one. It
        // is called once and does not wait for the client's own notice.
        if (ssl_ && handshaken_) SSL_shutdown(ssl_);
    }

private:
    int fd_;
    SSL* ssl_ = nullptr;
    bool handshaken_ = false;
};

// The value of a request header, without the spaces around it; empty when there is none.
std::string HeaderValue(const std::string& head, const char* name) {
    const size_t length = std::strlen(name);
    // Starting at the first line break skips the request line, and the size check stops at the
    // break that ends the head. For "\r\nHost: a\r\n" the name begins at at + 2, the colon is at
    // at + 6 and the value search starts at at + 7.
    for (size_t at = head.find("\r\n"); at != std::string::npos && at + 2 < head.size(); at = head.find("\r\n", at + 2)) {
        if (strncasecmp(head.c_str() + at + 2, name, length) != 0 || head[at + 2 + length] != ':') continue;
        size_t start = at + 3 + length;
        while (start < head.size() && head[start] == ' ') ++start;
        const size_t end = head.find("\r\n", start);
        return head.substr(start, (end == std::string::npos ? head.size() : end) - start);
    }
    return {};
}

// The Content-Length of a request head, 0 when none.
size_t RequestBodyLength(const std::string& head) {
    return std::strtoull(HeaderValue(head, "Content-Length").c_str(), nullptr, 10);
}

// Computes the accept value of the WebSocket handshake: the SHA-1 of the client's key joined to
// the protocol's fixed text, in Base64. The 20 digest bytes become 28 characters, and
// EVP_EncodeBlock adds a null, so 64 bytes are enough.
std::string AcceptFor(const std::string& key) {
    const std::string joined = key + "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    unsigned char text[64];
    const int length = EVP_EncodeBlock(text, digest, SHA_DIGEST_LENGTH);
    return std::string(reinterpret_cast<const char*>(text), size_t(length));
}

// The WebSocket end of a connection: reads take the bytes left after the request head first.
class ChannelPeer final : public TestWebSocketPeer {
public:
    // Borrows the channel, which must outlive the peer; in Serve both live on the same stack.
    ChannelPeer(Channel* channel, std::string pending) : channel_(channel), pending_(std::move(pending)) {}

    // Reads the two fixed bytes, then the longer length if there is one, the mask and the payload.
    // For example, 0x81 0x85 is a final text frame, masked, with 5 payload bytes.
    bool ReadFrame(Frame* frame) override {
        std::string header;
        if (!Take(2, &header)) return false;
        frame->final = (header[0] & 0x80) != 0;
        frame->opcode = uint8_t(header[0] & 0x0F);
        const bool masked = (header[1] & 0x80) != 0;
        uint64_t length = uint8_t(header[1]) & 0x7F;
        std::string extended;
        // 126 announces a two-byte length and 127 an eight-byte one, high byte first: 0x01 0x00
        // gives 256.
        if (length == 126 || length == 127) {
            if (!Take(length == 126 ? 2 : 8, &extended)) return false;
            length = 0;
            for (char c : extended) length = (length << 8) | uint8_t(c);
        }
        std::string mask;
        // The length is checked against 64 MiB before Take buffers the payload, and the mask must
        // be taken first because it precedes the payload on the wire.
        if (!masked || length > (uint64_t(64) << 20) || !Take(4, &mask) || !Take(size_t(length), &frame->payload)) return false;
        // The four mask bytes repeat over the payload, so byte 5 uses mask[1].
        for (size_t i = 0; i < frame->payload.size(); ++i) frame->payload[i] = char(frame->payload[i] ^ mask[i & 3]);
        return true;
    }

    bool SendRaw(const std::string& bytes) override { return channel_->WriteAll(bytes); }

private:
    // Reads until count bytes are buffered and keeps the surplus for the next call. On failure the
    // output is left untouched.
    bool Take(size_t count, std::string* out) {
        char chunk[16384];
        while (pending_.size() < count) {
            const ssize_t got = channel_->Read(chunk, sizeof chunk);
            if (got <= 0) return false;
            pending_.append(chunk, size_t(got));
        }
        *out = pending_.substr(0, count);
        pending_.erase(0, count);
        return true;
    }

    Channel* channel_;
    std::string pending_;
};

}  // namespace

TestHttpServer::TestHttpServer(Tls tls) {
    // A client that hangs up early must not end the test process through a signal.
    std::signal(SIGPIPE, SIG_IGN);
    if (tls != Tls::None) tls_ = MakeContext(tls);
    listener_ = Loopback_Bind(64);
    EXPECT_GE(listener_, 0);
    port_ = Loopback_Port(listener_);
    EXPECT_EQ(pipe2(wake_, O_CLOEXEC), 0);
    // Started last, because AcceptLoop uses the listener and the pipe straight away.
    acceptor_ = std::thread([this] { AcceptLoop(); });
}

TestHttpServer::~TestHttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        // Shutting the sockets down ends reads and writes that block in connection threads. Serve
        // removes and closes a descriptor under this same mutex, so the set holds no number that
        // has already been closed.
        for (int fd : open_) shutdown(fd, SHUT_RDWR);
    }
    changed_.notify_all();
    (void)!write(wake_[1], "x", 1);
    // The accept thread is the only one that adds to connections_, so once it is joined the vector
    // can be walked without the lock.
    acceptor_.join();
    for (std::thread& connection : connections_) connection.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
    if (tls_) SSL_CTX_free(static_cast<SSL_CTX*>(tls_));
}

std::string TestHttpServer::Url(const std::string& target) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + target;
}

void TestHttpServer::Answer(const std::string& target, std::string raw, bool held) {
    std::lock_guard lock(mutex_);
    // A second answer for the same target replaces the first.
    answers_[target] = {std::move(raw), held};
}

void TestHttpServer::AnswerWebSocket(const std::string& target, TestWebSocketScript script) {
    std::lock_guard lock(mutex_);
    webSockets_[target] = std::move(script);
}

// Joins frames until a final one. The opcode comes from the first frame, as continuations carry 0:
// "ab" with opcode 1 and not final, then "c" with opcode 0 and final, give "abc" and 1. On false,
// the payload may hold a partial message.
bool TestWebSocketPeer::ReadMessage(std::string* payload, uint8_t* opcode) {
    payload->clear();
    Frame frame;
    bool started = false;
    while (ReadFrame(&frame)) {
        // Opcodes from 8 up are control frames, which may arrive between fragments. A close frame
        // is passed over too, so the loop then ends when the connection does.
        if (frame.opcode >= 0x8) continue;
        if (!started) *opcode = frame.opcode;
        started = true;
        payload->append(frame.payload);
        if (frame.final) return true;
    }
    return false;
}

// Picks the shortest length form: up to 125 in the second byte, below 65536 as 126 and two bytes,
// otherwise 127 and eight bytes. A payload of 300 bytes gets 126, 0x01, 0x2C. The mask bit stays
// clear, as the protocol requires of a server.
bool TestWebSocketPeer::SendFrame(uint8_t opcode, const std::string& payload, bool final) {
    std::string frame(1, char((final ? 0x80 : 0) | opcode));
    if (payload.size() <= 125) {
        frame += char(payload.size());
    } else if (payload.size() < 65536) {
        frame += char(126);
        frame += char(payload.size() >> 8);
        frame += char(payload.size() & 0xFF);
    } else {
        frame += char(127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += char((uint64_t(payload.size()) >> shift) & 0xFF);
    }
    return SendRaw(frame + payload);
}

void TestHttpServer::BypassProxies() {
    for (const char* proxy : {"http_proxy", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY", "no_proxy", "NO_PROXY"})
        unsetenv(proxy);
}

void TestHttpServer::Release(const std::string& target) {
    {
        std::lock_guard lock(mutex_);
        // Targets stay released, so a release that comes before the request also lets it through,
        // as do later requests for the same target.
        released_.insert(target);
    }
    changed_.notify_all();
}

std::vector<TestHttpServer::Request> TestHttpServer::WaitForRequests(size_t count) {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, kWaitBound, [&] { return requests_.size() >= count; }))
        << "only " << requests_.size() << " of " << count << " requests arrived";
    // Returns a copy made under the lock, because connection threads may still be adding requests.
    return requests_;
}

// Extra headers must each end with "\r\n", as in "X-A: 1\r\n", because the blank line that ends
// the head follows them directly.
std::string TestHttpServer::Response(int status, const std::string& body, const std::string& extraHeaders) {
    return "HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

std::string TestHttpServer::AuthorityFile() {
    // The static initialiser runs once even with several threads calling, and the process id keeps
    // test processes that run side by side from sharing a file.
    static const std::string path = [] {
        const char* folder = std::getenv("TMPDIR");
        std::string file = std::string(folder && *folder ? folder : "/tmp") + "/test-authority-" + std::to_string(getpid()) + ".pem";
        FILE* out = std::fopen(file.c_str(), "w");
        std::fputs(test_certificates::kAuthority, out);
        std::fclose(out);
        return file;
    }();
    return path;
}

void TestHttpServer::AcceptLoop() {
    for (;;) {
        pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) continue;
        // Checked before the accept, so a stop wins over a client that is waiting as well.
        if (waits[1].revents) return;
        const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard lock(mutex_);
        open_.insert(fd);
        connections_.emplace_back([this, fd] { Serve(fd); });
    }
}

void TestHttpServer::Serve(int fd) {
    Channel channel(fd, static_cast<SSL_CTX*>(tls_));
    std::string received;
    char chunk[16384];
    size_t headEnd = std::string::npos;
    // Searches again after each read, since the blank line may be split between two. If the client
    // ends or the size limit is reached first, headEnd stays npos and the connection closes with
    // no answer.
    while (channel.Ready() && received.size() < kMaxRequestHead && (headEnd = received.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t got = channel.Read(chunk, sizeof chunk);
        if (got <= 0) break;
        received.append(chunk, size_t(got));
    }
    if (headEnd != std::string::npos) {
        Request request;
        // Keeps the line break of the last header, which HeaderValue looks for as the value's end.
        request.head = received.substr(0, headEnd + 2);
        const size_t firstSpace = request.head.find(' ');
        const size_t secondSpace = request.head.find(' ', firstSpace + 1);
        request.method = request.head.substr(0, firstSpace);
        // In "GET /a?b HTTP/1.1" the spaces are at 3 and 8, so this takes 4 characters from 4:
        // "/a?b".
        request.target = request.head.substr(firstSpace + 1, secondSpace - firstSpace - 1);
        const size_t wanted = RequestBodyLength(request.head);
        request.body = received.substr(headEnd + 4);
        // A client that ends early leaves a short body, and the request is still recorded.
        while (request.body.size() < wanted) {
            const ssize_t got = channel.Read(chunk, sizeof chunk);
            if (got <= 0) break;
            request.body.append(chunk, size_t(got));
        }
        std::unique_lock lock(mutex_);
        const std::string target = request.target;
        const std::string key = HeaderValue(request.head, "Sec-WebSocket-Key");
        // Bytes that arrived with the head may already be WebSocket frames, so the peer gets them
        // first.
        const std::string rest = received.substr(headEnd + 4);
        requests_.push_back(std::move(request));
        changed_.notify_all();
        const auto upgrade = webSockets_.find(target);
        // A request without a key falls through to the plain answers, even for a WebSocket target.
        if (upgrade != webSockets_.end() && !key.empty()) {
            // Copied so that it can run unlocked; a script may then call the server's own methods,
            // which take the mutex.
            const TestWebSocketScript script = upgrade->second;
            lock.unlock();
            if (channel.WriteAll("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                                 "Sec-WebSocket-Accept: " + AcceptFor(key) + "\r\n\r\n")) {
                ChannelPeer peer(&channel, rest);
                script(peer);
            }
        } else {
            const auto found = answers_.find(target);
            const Scripted answer = found != answers_.end() ? found->second : Scripted{Response(404, "not found"), false};
            // The wait gives up the mutex meanwhile. Stopping also ends it, and then nothing is
            // written.
            if (answer.held) changed_.wait(lock, [&] { return stopping_ || released_.count(target) > 0; });
            const bool write = !stopping_;
            lock.unlock();
            if (write) channel.WriteAll(answer.raw);
        }
    }
    channel.Close();
    std::lock_guard lock(mutex_);
    // Erased and closed under one lock, so the destructor cannot shut down a number the system has
    // since given to another socket.
    open_.erase(fd);
    close(fd);
}
