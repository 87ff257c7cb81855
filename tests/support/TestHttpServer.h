#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

// The server's end of one upgraded WebSocket connection, for the script a test gives it. Reads wait
// for the client; every call answers false once the connection has ended (or the server stops).
class TestWebSocketPeer {
public:
    struct Frame {
        uint8_t opcode = 0;
        bool final = true;
        std::string payload;  // unmasked
    };
    virtual ~TestWebSocketPeer() = default;
    // The next frame; false at the end or when the client did not mask it.
    virtual bool ReadFrame(Frame* frame) = 0;
    // The next text or binary message, its fragments joined and control frames passed over.
    bool ReadMessage(std::string* payload, uint8_t* opcode);
    // One unmasked frame, and bytes exactly as given (for frames that lie).
    bool SendFrame(uint8_t opcode, const std::string& payload, bool final = true);
    virtual bool SendRaw(const std::string& bytes) = 0;
};
using TestWebSocketScript = std::function<void(TestWebSocketPeer&)>;

// An HTTP server for tests, on 127.0.0.1 at a port the system picks: it reads one request per
// connection, writes the scripted answer for the request's target as raw bytes (so that an answer
// can be malformed on purpose) and closes. An answer can be held until released; a target with no
// answer gets a 404. Plain or TLS, with one of the test certificates.
class TestHttpServer {
public:
    enum class Tls { None, Authority, OtherHost, SelfSigned };

    struct Request {
        std::string method;
        std::string target;  // the path and query as requested
        std::string head;    // the request line and headers
        std::string body;
    };

    explicit TestHttpServer(Tls tls = Tls::None);
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://...", followed by the target.
    std::string Url(const std::string& target) const;

    // The raw bytes that answer the target; a held answer is written once Release names the target.
    void Answer(const std::string& target, std::string raw, bool held = false);
    void Release(const std::string& target);
    // Upgrades requests for the target to WebSocket (Sec-WebSocket-Accept computed from the
    // request's key) and runs the script on the connection, on the connection's thread.
    void AnswerWebSocket(const std::string& target, TestWebSocketScript script);
    // The requests read so far, once there are at least count of them; fails the test when they do
    // not come within a generous bound.
    std::vector<Request> WaitForRequests(size_t count);

    // A well-formed answer with its Content-Length.
    static std::string Response(int status, const std::string& body, const std::string& extraHeaders = "");
    // Writes the authority's certificate to a file (once per process) and answers its path.
    static std::string AuthorityFile();
    // Clears the proxy variables of the environment, so that the HTTP clients of the test process
    // reach this server directly.
    static void BypassProxies();

private:
    struct Scripted {
        std::string raw;
        bool held;
    };
    void AcceptLoop();
    void Serve(int fd);

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    void* tls_ = nullptr;  // the OpenSSL context, null for plain
    std::mutex mutex_;
    std::condition_variable changed_;
    bool stopping_ = false;
    std::map<std::string, Scripted> answers_;
    std::map<std::string, TestWebSocketScript> webSockets_;
    std::set<std::string> released_;
    std::vector<Request> requests_;
    std::set<int> open_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
