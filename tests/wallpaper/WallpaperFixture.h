#pragma once

#include "platform/net/Socket.h"
#include "support/GameHarness.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The probe game run in-process with -wallpaper on a stepped clock, against a fake companion: a
// loopback listener on a free port that speaks the link's packets. The probe object's Other 79
// handler prints "probe: game start", and the room holds two of it.
namespace wallpaper {

// A u32 length (little-endian) and the text: one packet as either side writes it.
std::string Packet(const std::string& text);
// The value at the dotted path ("value.audio.volume") of the JSON text; undefined when missing,
// "[array]" for an array.
harness::Value JsonAt(const std::string& json, const std::string& path);

class Companion {
public:
    Companion();
    // Listens on the port again (after a test let it go), or on a free one.
    void Listen(uint16_t port = 0);
    void StopListening() { listener_.Close(); }
    uint16_t port() const { return port_; }
    // Takes the runner's connection, waiting for it a while; false when none came.
    bool Accept();
    // Whether a connection waits on the listener now (the runner's connect is in when its frame
    // returns).
    bool ConnectionWaiting() const { return platform::Net_Readable(listener_); }
    void HangUp() { connection_.Close(); }
    void Send(const std::string& bytes);
    // The next packet's text, waiting a while for it; none when the runner sent nothing or closed.
    std::optional<std::string> ReadPacket();
    // Whether bytes wait to be read (the runner's sends are in before its frame returns).
    bool Pending() const;
    // Whether the runner has closed its end (waiting a while for it).
    bool Closed();

private:
    bool WaitReadable(const platform::NetSocket& socket) const;

    platform::NetSocket listener_;
    platform::NetSocket connection_;
    uint16_t port_ = 0;
};

class WallpaperTest : public ::testing::Test {
protected:
    // The clock stands still at 0 while the game boots; the companion listens unless told not to.
    explicit WallpaperTest(bool wallpaperMode = true, bool listen = true);
    ~WallpaperTest() override;

    void Boot();
    // Sets the stepped clock (microseconds since boot) and runs one frame.
    void FrameAt(int64_t microseconds);
    // Calls wallpaper_set_config with the JSON text's value.
    void SetConfig(const std::string& json);
    // Calls wallpaper_set_config as a script does and answers the message of the run-time error it
    // raised, empty when it raised none.
    std::string SetConfigError(const std::string& json);
    // The current setting at the dotted path ("audio.volume"); undefined when missing.
    harness::Value Setting(const std::string& path) const;
    bool HasSetting(const std::string& path) const;
    // Console lines since the last mark, and how many of them equal the line.
    void Mark() { mark_ = game_->console().size(); }
    int Count(const std::string& line) const;
    // The Other 79 runs since the mark (two instances each).
    int SettingsEvents() const { return Count("probe: game start"); }
    std::string ConsoleSinceMark() const;
    // Accepts the runner's connection and checks the first ping at 10 s.
    void ConnectAtFirstPing();

    Companion companion_;
    std::string folder_;
    std::unique_ptr<harness::GameHarness> game_;
    size_t mark_ = 0;
};

}  // namespace wallpaper
