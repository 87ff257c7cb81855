#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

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
    // The requests read so far, once there are at least count of them; fails the test when they do
    // not come within a generous bound.
    std::vector<Request> WaitForRequests(size_t count);

    // A well-formed answer with its Content-Length.
    static std::string Response(int status, const std::string& body, const std::string& extraHeaders = "");
    // Writes the authority's certificate to a file (once per process) and answers its path.
    static std::string AuthorityFile();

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
    std::set<std::string> released_;
    std::vector<Request> requests_;
    std::set<int> open_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};
