/*
 * Runs the probe game in the test process under a clock the tests set by hand, with a loopback
 * socket playing the companion program. The constructor installs the clock, writes a changed copy
 * of the probe data and points the network manager at the companion's port before it builds the
 * game. Tests then boot, step frames at chosen times, and check packets, settings or console
 * lines. The clock and the port are settings of the whole process, so the destructor sets them
 * again after the game is gone.
 */
#include "wallpaper/WallpaperFixture.h"

#include "data/encodings/JSONConversion.h"
#include "runtime/code/BuiltinFunctionTable.h"
#include "runtime/code/VMCall.h"
#include "runtime/diagnostics/Exception.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/ScopedValue.h"
#include "support/ProbeFixture.h"
#include "support/RunnerProcess.h"
#include "wallpaper/NetworkManager.h"
#include "wallpaper/WallpaperConfig.h"

#include <poll.h>

#include <cstdlib>
#include <sstream>

namespace wallpaper {

namespace {

// Long enough for a loaded machine, short enough that a missing packet fails the test quickly.
constexpr int kWaitMilliseconds = 5000;

// Moves only when a test sets it or the game waits. WaitClock jumps to the due time instead of
// sleeping and does not go back, so a frame may end later than the time it was given.
int64_t s_now = 0;
int64_t ReadClock() { return s_now; }
void WaitClock(int64_t due) {
    if (due > s_now) s_now = due;
}

}  // namespace

// "abc" becomes 03 00 00 00 followed by its three letters.
std::string Packet(const std::string& text) {
    std::string packet(4, '\0');
    for (int i = 0; i < 4; ++i) packet[size_t(i)] = char(uint32_t(text.size()) >> (8 * i) & 0xFF);
    return packet + text;
}

Companion::Companion() { Listen(); }

void Companion::Listen(uint16_t port) {
    listener_ = platform::Net_Listen("127.0.0.1", port);
    std::string address;
    // Reads the port back, because a request for port 0 lets the system choose one.
    ASSERT_TRUE(platform::Net_LocalAddress(listener_, &address, &port_));
}

bool Companion::WaitReadable(const platform::NetSocket& socket) const {
    pollfd entry{socket.Descriptor(), POLLIN, 0};
    // A hang-up or an error also counts as readable, which lets Closed notice the end of a
    // connection.
    return ::poll(&entry, 1, kWaitMilliseconds) > 0;
}

bool Companion::Accept() {
    if (!listener_.Valid() || !WaitReadable(listener_)) return false;
    connection_ = platform::Net_Accept(listener_);
    return connection_.Valid();
}

void Companion::Send(const std::string& bytes) {
    ASSERT_EQ(platform::Net_Send(connection_, bytes.data(), bytes.size()), int64_t(bytes.size()));
}

// Reads the four length bytes, then raises want by the length they hold: for the 16-character
// ping, from 4 to 20. It asks for no more than the packet needs, so a following packet stays in
// the socket. The time limit applies to each read and not to the whole packet, and a length of 0
// gives an empty text, not nullopt.
std::optional<std::string> Companion::ReadPacket() {
    std::string bytes;
    size_t want = 4;
    while (bytes.size() < want) {
        if (!WaitReadable(connection_)) return std::nullopt;
        char chunk[4096];
        const int64_t got = platform::Net_Receive(connection_, chunk, std::min(sizeof chunk, want - bytes.size()));
        if (got <= 0) return std::nullopt;
        bytes.append(chunk, size_t(got));
        if (want == 4 && bytes.size() == 4) {
            uint32_t length = 0;
            for (int i = 0; i < 4; ++i) length |= uint32_t(uint8_t(bytes[size_t(i)])) << (8 * i);
            want += length;
        }
    }
    return bytes.substr(4);
}

bool Companion::Pending() const { return platform::Net_Readable(connection_); }

// If data is waiting instead of a close, this takes one byte of it and answers false, so read the
// expected packets first.
bool Companion::Closed() {
    char byte;
    if (!WaitReadable(connection_)) return false;
    // A close with bytes still unread reaches the companion as a reset.
    const int64_t got = platform::Net_Receive(connection_, &byte, 1);
    return got == 0 || got == platform::kNetError;
}

WallpaperTest::WallpaperTest(bool wallpaperMode, bool listen) {
    // The 0 keeps a video driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    s_now = 0;
    Timing_SetDevice({ReadClock, WaitClock});
    folder_ = probe::MakeTestFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
    probe::FixtureChanges changes;
    changes.edit = [](datafile::GeneralHeader&, std::vector<datafile::ObjectDef>& objects,
                      std::vector<datafile::RoomDef>& rooms) {
        objects[0].events.push_back({7, 79, probe::OBJECT_GAME_START});
        // A copy and not a reference, since push_back may move the vector's storage. The second
        // instance gets its own id.
        datafile::RoomInstanceDef second = rooms[0].instances[0];
        second.id = 100002;
        rooms[0].instances.push_back(second);
    };
    const std::string data = folder_ + "/data.win";
    EXPECT_TRUE(probe::WriteBytes(data, probe::BuildProbeData(changes)));
    harness::Options options(data);
    if (wallpaperMode) options.arguments = {"-wallpaper"};
    NetworkManager_SetPortForTests(companion_.port());
    // port_ keeps its number after the close, so the game is still pointed at a port where this
    // companion no longer listens.
    if (!listen) companion_.StopListening();
    game_ = std::make_unique<harness::GameHarness>(options);
}

WallpaperTest::~WallpaperTest() {
    // Destroyed first, so that the game shuts down while the stepped clock and the test port are
    // still in place.
    game_.reset();
    NetworkManager_SetPortForTests(0);
    Timing_SetDevice({nullptr, nullptr});
}

void WallpaperTest::Boot() {
    ASSERT_TRUE(game_->boot());
    // Leaves the boot's own console lines out of later counts.
    Mark();
}

void WallpaperTest::FrameAt(int64_t microseconds) {
    s_now = microseconds;
    ASSERT_EQ(game_->run(1), 1);
}

void WallpaperTest::SetConfig(const std::string& json) {
    ScopedValue value;
    ASSERT_TRUE(JSON_ParseToValue(value.get(), json.c_str())) << json;
    game_->call("wallpaper_set_config", {harness::Value(value.get())});
}

// Calls the builtin directly so that the exception reaches this catch. An error without a message
// gives "?", which keeps it apart from the empty string for no error.
std::string WallpaperTest::SetConfigError(const std::string& json) {
    ScopedValue value;
    EXPECT_TRUE(JSON_ParseToValue(value.get(), json.c_str())) << json;
    int32_t id = -1;
    EXPECT_TRUE(Code_Function_IndexOf("wallpaper_set_config", &id));
    ScopedValue result;
    RValue* args[] = {value.get()};
    try {
        VM_CallBuiltin(nullptr, nullptr, *result.get(), 1, id, args);
    } catch (const TVOVLException& raised) {
        const RValue* message =
            Value_Kind(&raised.value) == VALUE_OBJECT ? Wallpaper_Member(raised.value.object, "message") : nullptr;
        return message ? harness::Value(message).Text() : "?";
    }
    return {};
}

namespace {

// Goes down one object per dotted part: "audio.volume" looks up "audio", then "volume" inside it.
// A missing member, or a step into something that is not an object, gives null, and an empty path
// gives the starting value itself.
const RValue* Find(const RValue* at, const std::string& path) {
    std::istringstream parts(path);
    std::string part;
    while (at && std::getline(parts, part, '.')) {
        if (Value_Kind(at) != VALUE_OBJECT || !at->object) return nullptr;
        at = Wallpaper_Member(at->object, part.c_str());
    }
    return at;
}

}  // namespace

harness::Value JsonAt(const std::string& json, const std::string& path) {
    ScopedValue parsed;
    if (!JSON_ParseToValue(parsed.get(), json.c_str())) return harness::Value::Of("[not JSON]");
    const RValue* found = Find(parsed.get(), path);
    if (found && Value_Kind(found) == VALUE_ARRAY) return harness::Value::Of("[array]");
    return found ? harness::Value(found) : harness::Value();
}

harness::Value WallpaperTest::Setting(const std::string& path) const {
    const RValue* found = Find(Wallpaper_CurrentConfig(), path);
    return found ? harness::Value(found) : harness::Value();
}

// Unlike Setting, this tells a missing member from one that is present but undefined.
bool WallpaperTest::HasSetting(const std::string& path) const { return Find(Wallpaper_CurrentConfig(), path) != nullptr; }

int WallpaperTest::Count(const std::string& line) const {
    int count = 0;
    // Adds 1 for a line that matches as a whole; a line that merely contains the text does not
    // count.
    for (size_t i = mark_; i < game_->console().size(); ++i) count += game_->console()[i] == line;
    return count;
}

std::string WallpaperTest::ConsoleSinceMark() const {
    std::string text;
    for (size_t i = mark_; i < game_->console().size(); ++i) text += game_->console()[i] + "\n";
    return text;
}

// Call after Boot. The connection is taken before the clock jumps to the ping interval, so the
// ping sent in that frame can be read without a real wait of that length.
void WallpaperTest::ConnectAtFirstPing() {
    ASSERT_TRUE(companion_.Accept());
    FrameAt(NetworkManager::kPingInterval);
    EXPECT_EQ(companion_.ReadPacket(), std::optional<std::string>("{\"type\": \"ping\"}"));
}

}  // namespace wallpaper
