/*
 * Runs one scripted handshake on a background thread that the constructor starts and the
 * destructor stops. Serve waits for a client, sends what the chosen behaviour calls for and, where
 * it reads a login, publishes it under the mutex for Login to pick up. A pipe carries the stop
 * signal: its byte is written once and not read back, so it ends whichever poll the thread is in
 * or reaches next.
 */
#include "support/TestEngineServer.h"

#include "network/SocketHandshake.h"
#include "support/LoopbackSockets.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

TestEngineServer::TestEngineServer(Behaviour behaviour) : behaviour_(behaviour) {
    std::signal(SIGPIPE, SIG_IGN);
    listener_ = Loopback_Bind(4);
    EXPECT_GE(listener_, 0);
    port_ = Loopback_Port(listener_);
    EXPECT_EQ(pipe2(wake_, O_CLOEXEC), 0);
    // Started last, since Serve uses the listener and the pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

TestEngineServer::~TestEngineServer() {
    (void)!write(wake_[1], "x", 1);
    // The descriptors are closed only after the join, while no thread can still be polling them.
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

// For example, a first word of 0x01020304 becomes the bytes 04 03 02 01.
std::string TestEngineServer::Words(uint32_t first, uint32_t second, uint32_t size) {
    std::string bytes(12, '\0');
    const uint32_t words[3] = {first, second, size};
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 4; ++i) bytes[size_t(w * 4 + i)] = char(words[w] >> (8 * i));
    return bytes;
}

// Needs a behaviour that reads the login; under the others loginDone_ stays false and the wait
// fails the test after 60 seconds.
std::string TestEngineServer::Login() {
    std::unique_lock lock(mutex_);
    EXPECT_TRUE(changed_.wait_for(lock, std::chrono::seconds(60), [this] { return loginDone_; }));
    return login_;
}

void TestEngineServer::Serve() {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (poll(waits, 2, -1) <= 0 || waits[1].revents) return;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return;
    const auto sendText = [fd](const std::string& bytes) { return send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); };
    const std::string greeting(kSocketGreeting, kSocketGreetingSize);
    switch (behaviour_) {
        case Behaviour::NeverGreet: break;
        case Behaviour::CloseMidGreeting: sendText(greeting.substr(0, 7)); break;
        case Behaviour::WrongGreeting: sendText(std::string(kSocketGreetingSize, 'x')); break;
        case Behaviour::Complete:
        case Behaviour::WrongConfirmation: {
            sendText(greeting);
            std::string login;
            char chunk[kSocketLoginSize];
            // The login, or the end: the wake pipe stops a wait for a client that never sends it.
            while (login.size() < kSocketLoginSize) {
                pollfd reads[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
                if (poll(reads, 2, -1) <= 0 || reads[1].revents) break;
                // Asks only for what is missing, so bytes after the login stay in the socket.
                const ssize_t got = recv(fd, chunk, kSocketLoginSize - login.size(), 0);
                if (got <= 0) break;
                login.append(chunk, size_t(got));
            }
            {
                std::lock_guard lock(mutex_);
                login_ = login;
                // A separate flag, because login_ may rightly be empty or cut short.
                loginDone_ = true;
            }
            changed_.notify_all();
            if (behaviour_ == Behaviour::Complete)
                sendText(Words(kSocketConfirmationWords[0], kSocketConfirmationWords[1], kSocketConfirmationSize));
            else
                sendText(Words(1, 2, kSocketConfirmationSize));
            break;
        }
    }
    if (behaviour_ != Behaviour::CloseMidGreeting) {
        pollfd hold{wake_[0], POLLIN, 0};
        // Repeats when poll fails, for instance when a signal interrupts it.
        while (poll(&hold, 1, -1) < 0) {
        }
    }
    close(fd);
}
