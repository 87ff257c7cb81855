#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

// A server for tests on 127.0.0.1 at a port the system picks that plays the engine's side of the
// login handshake for one connection, well or in one of the ways a bad peer fails it. It then holds
// the connection without reading from it until it is destroyed.
class TestEngineServer {
public:
    enum class Behaviour {
        Complete,           // greets, reads the login, confirms
        NeverGreet,         // accepts and says nothing
        CloseMidGreeting,   // sends part of the greeting and closes
        WrongGreeting,      // a greeting of the right size with other text
        WrongConfirmation,  // greets, reads the login, confirms with other words
    };

    explicit TestEngineServer(Behaviour behaviour);
    ~TestEngineServer();
    TestEngineServer(const TestEngineServer&) = delete;
    TestEngineServer& operator=(const TestEngineServer&) = delete;

    // Three words as the handshake sends them, low byte first.
    static std::string Words(uint32_t first, uint32_t second, uint32_t size);

    uint16_t Port() const { return port_; }
    // The login the client sent, once it has arrived (empty when none came before the end).
    std::string Login();

private:
    void Serve();

    Behaviour behaviour_;
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string login_;
    bool loginDone_ = false;
    std::thread thread_;
};
