#pragma once

#include "functions/BuiltinCalls.h"
#include "network/Network.h"
#include "network/NetworkBuiltins.h"
#include "network/SocketHandshake.h"
#include "network/reliable/ReliableUdp.h"
#include "network/server/ServerTestSupport.h"
#include "runtime/ReportCapture.h"

#include <algorithm>
#include <string>
#include <variant>
#include <vector>

namespace nettest {

using servertest::LoopbackClient;
// An argument as a script passes it.
using Arg = std::variant<double, const char*>;

// The network builtins as start-up registers them, called by name; servers and bound sockets on the
// loopback address, broadcasts sent there too; the whole table freed after each test.
class NetworkBuiltinTest : public servertest::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        setenv("RUNNER_BROADCAST_ADDRESS", "127.0.0.1", 1);
        Value_InitUnset(&result_);
        Rely_Reset();
        Network_Init();
    }
    void TearDown() override {
        Network_Shutdown();
        g_rely_peer_cap = 4096;
        g_rely_pending_cap = 65536;
        for (int32_t buffer : buffers_) Buffer_Free(buffer);
        Value_Free(&result_);
        Code_Function_FreeAll();
        unsetenv("RUNNER_BROADCAST_ADDRESS");
        ServerTest::TearDown();
    }

    const RValue& Call(const char* name, std::vector<Arg> args) {
        std::vector<RValue> values(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            if (const double* real = std::get_if<double>(&args[i]))
                Value_InitReal(&values[i], *real);
            else
                Value_InitString(&values[i], std::get<const char*>(args[i]));
        }
        CallBuiltinByName(result_, name, values);
        for (RValue& value : values) Value_Free(&value);
        return result_;
    }
    double Real(const char* name, std::vector<Arg> args) {
        const RValue& answer = Call(name, std::move(args));
        EXPECT_EQ(Value_Kind(&answer), VALUE_REAL) << name;
        return answer.real;
    }

    // A buffer holding the bytes, freed after the test.
    int32_t MakeBuffer(const std::string& bytes) {
        const int32_t buffer = Buffer_Create(int(bytes.size()), 0, 1);
        IBuffer* made = Buffer_Get(buffer);
        std::copy(bytes.begin(), bytes.end(), made->data);
        made->usedSize = int32_t(bytes.size());
        buffers_.push_back(buffer);
        return buffer;
    }

    // Whether the error was reported, as "ERROR!!! :: " and the message.
    bool Reported(const std::string& message) const {
        const auto& all = capture_.Lines();
        return std::find(all.begin(), all.end(), "ERROR!!! :: " + message + "\n") != all.end();
    }
    size_t ReportCount() const {
        return size_t(std::count_if(capture_.Lines().begin(), capture_.Lines().end(),
                                    [](const std::string& line) { return line.rfind("ERROR!!! :: ", 0) == 0; }));
    }

    // The port a table entry's socket (or server) is bound to.
    static uint16_t BoundPort(int32_t id) {
        const SocketTableEntry* entry = Socket_Entry(id);
        tvSocket* socket = entry->socket ? entry->socket : entry->server->Listener();
        platform::NetAddress bound;
        EXPECT_TRUE(socket->LocalAddress(&bound));
        return bound.port;
    }

    // Runs the per-frame pass, waiting briefly for the handles between passes, until the condition
    // holds; the wait only bounds a broken run.
    static bool UpdateUntil(const std::function<bool()>& done) {
        for (int pass = 0; pass < 400; ++pass) {
            if (done()) return true;
            std::vector<pollfd> handles;
            for (int32_t id = 0; id < kSocketTableSize; ++id) {
                const SocketTableEntry* entry = Socket_Entry(id);
                if (entry->inUse && entry->socket && entry->socket->handle >= 0)
                    handles.push_back({entry->socket->handle, short(entry->socket->connecting ? POLLOUT : POLLIN), 0});
                if (entry->inUse && entry->server) handles.push_back({entry->server->Listener()->handle, POLLIN, 0});
            }
            ::poll(handles.data(), nfds_t(handles.size()), 10);
            Network_Update();
        }
        return done();
    }
    bool UpdateUntilEvents(size_t count) {
        return UpdateUntil([&] { return PostedEvents().size() >= count; });
    }

private:
    RValue result_;
    ReportCapture capture_;
    std::vector<int32_t> buffers_;
};

}  // namespace nettest
