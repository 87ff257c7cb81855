/*
 * Keeps one TCP link to the companion and turns its JSON packets into calls on the settings code.
 * Process runs once a frame: it pings and reconnects when due, then appends what the socket has to
 * received_. HandleReceived cuts whole packets out of that buffer, and HandleMessage picks the
 * handler by the packet's type. The settings code sends back through NetworkManager_Get and Send.
 * start_ and held_ bound the bytes not yet handled and go back to zero with each new connection.
 */
#include "wallpaper/NetworkManager.h"

#include "data/encodings/JSONConversion.h"
#include "runtime/diagnostics/Console.h"
#include "runtime/objects/ObjectBase.h"
#include "runtime/threads/Timing.h"
#include "runtime/values/ScopedValue.h"
#include "wallpaper/WallpaperConfig.h"

#include <cerrno>
#include <cstring>
#include <string_view>

namespace {

// Null before NetworkManager_Start and after NetworkManager_Shutdown, so users of
// NetworkManager_Get have to check it.
std::unique_ptr<NetworkManager> s_manager;
uint16_t s_testPort = 0;

// Exactly what the companion expects, with its one space after the colon.
constexpr char kPing[] = "{\"type\": \"ping\"}";
constexpr int32_t kLengthSize = 4;

// Puts the value together byte by byte, so the host's byte order and alignment don't matter: 2C 01
// 00 00 gives 0x2C + 0x01 * 256 = 300.
uint32_t ReadLength(const uint8_t* bytes) {
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

void HandleUpdate(const RValue* value) {
    // An update without values has nothing to change.
    if (value) Wallpaper_ApplyConfigValue(value);
}

void HandleReset(const RValue*) { Wallpaper_ResetConfig(); }

// The companion's values are merged first, so that the settings sent back already hold them.
// Before any declaration the merge is dropped and both sends have nothing to send.
void HandleConnected(const RValue* value) {
    if (value) Wallpaper_ApplyConfigValue(value);
    Wallpaper_SendDefinition();
    Wallpaper_SendConfig();
}

struct PacketType {
    std::string_view type;
    void (*handle)(const RValue* value);  // the packet's "value", null when it has none
};

// HandleMessage searches these rows in order; a new packet type needs a handler and a row here.
constexpr PacketType kPacketTypes[] = {
    {"config_update", HandleUpdate},
    {"config_reset", HandleReset},
    {"connected", HandleConnected},
};

}  // namespace

NetworkManager::NetworkManager()
    : received_(new uint8_t[kLengthSize + kBufferSize]),
      message_(new char[kBufferSize + 1]),
      lastPing_(Timing_Now()),
      port_(s_testPort != 0 ? s_testPort : kDefaultPort) {}

void NetworkManager::Connect() {
    if (socket_.Valid()) return;
    // A new stream begins at a packet's start, so bytes left from an earlier one would be misread
    // as its first length.
    start_ = held_ = 0;
    g_DebugConsole->Output("Connecting to %s:%i...\n", host_.c_str(), int(port_));
    int error = 0;
    socket_ = platform::Net_ConnectStart(host_.c_str(), port_, &error);
    if (!socket_.Valid())
        g_DebugConsole->Output("Error connecting socket to %s:%i. Error code: %i, errno: %i!\n", host_.c_str(), int(port_),
                               -1, error);
}

int64_t NetworkManager::Send(const char* text, int32_t length) {
    if (!socket_.Valid()) return -1;
    // The companion reads packets no larger than ours.
    if (length < 0 || length > kBufferSize) {
        g_DebugConsole->Output("NetworkManager::Send, message of %i bytes is larger than %i bytes.\n", length, kBufferSize);
        return -1;
    }
    // Length and text share one buffer, so that a single write carries the packet.
    std::string packet(size_t(kLengthSize + length), '\0');
    // Lowest byte first, the reverse of ReadLength: the 16 bytes of the ping give 10 00 00 00 in
    // hex.
    for (int32_t i = 0; i < kLengthSize; ++i) packet[size_t(i)] = char(uint32_t(length) >> (8 * i) & 0xFF);
    std::memcpy(packet.data() + kLengthSize, text, size_t(length));
    const int64_t result = platform::Net_Send(socket_, packet.data(), packet.size());
    if (result < 0) g_DebugConsole->Output("Error sending packet. Error code: %i!\n", int(result));
    return result;
}

void NetworkManager::Process() {
    const int64_t now = Timing_Now();
    if (now - lastPing_ >= kPingInterval) {
        // Set before the attempt, so that a failed connection is tried again after a whole
        // interval and not on every frame.
        lastPing_ = now;
        Connect();
        // The terminating zero is not sent: sizeof is 17, the text 16. A failed ping closes the
        // socket, which lets a later Connect open a new one.
        if (socket_.Valid() && Send(kPing, int32_t(sizeof kPing - 1)) < 0) {
            Disconnect();
            return;
        }
    }
    if (!platform::Net_Readable(socket_)) return;
    // The start of a packet that did not come whole moves to the front, so that its rest fits.
    held_ -= start_;
    std::memmove(received_.get(), received_.get() + start_, size_t(held_));
    start_ = 0;
    // There is room for at least one byte: HandleReceived leaves less than a whole packet, at most
    // 65539 of the 65540 bytes. A read of size zero could otherwise pass for a closed connection.
    const int64_t read = platform::Net_Receive(socket_, received_.get() + held_, size_t(kLengthSize + kBufferSize - held_));
    if (read < 0) return;
    g_DebugConsole->Output("NetworkManager::Process, read %i bytes.\n", int(read));
    // The companion has closed its end; the next interval connects again.
    if (read == 0) {
        Disconnect();
        return;
    }
    held_ += int32_t(read);
    HandleReceived();
}

void NetworkManager::HandleReceived() {
    while (held_ - start_ >= kLengthSize) {
        const uint32_t length = ReadLength(received_.get() + start_);
        if (length > uint32_t(kBufferSize)) {
            g_DebugConsole->Output("NetworkManager::Process, packet of %u bytes is larger than %i bytes; connection dropped.\n",
                                   length, kBufferSize);
            // With a length that can't be used there is no telling where the next packet starts,
            // so the stream can't be picked up again.
            Disconnect();
            return;
        }
        // With 30 bytes held and a first length of 16, that packet ends at 20. If the next length
        // is 16 too, only 6 of its bytes are there, and it waits for a later read.
        if (uint32_t(held_ - start_ - kLengthSize) < length) break;
        std::memcpy(message_.get(), received_.get() + start_ + kLengthSize, length);
        message_[length] = '\0';
        // Taken before it is handled: the handlers run the game's events, which may raise.
        start_ += kLengthSize + int32_t(length);
        g_DebugConsole->Output("NetworkManager::Process, processing message of %i bytes: %s.\n", int(length), message_.get());
        HandleMessage(message_.get());
    }
}

void NetworkManager::HandleMessage(const char* text) {
    // Owns the parsed tree; the value given to a handler points into it and is good only until
    // this method returns.
    ScopedValue packet;
    if (!JSON_ParseToValue(packet.get(), text)) {
        g_DebugConsole->Output("JSON parse error of packet.\n");
        return;
    }
    if (Value_Kind(packet.get()) != VALUE_OBJECT || !packet->object) {
        g_DebugConsole->Output("Unsupported structure of packet.\n");
        return;
    }
    const RValue* type = Wallpaper_Member(packet->object, "type");
    if (!type || Value_Kind(type) != VALUE_STRING || !type->str) return;
    const std::string_view name = type->str->text ? type->str->text : "";
    for (const PacketType& known : kPacketTypes) {
        // A type without a row falls out of the loop and is ignored without a message.
        if (known.type == name) return known.handle(Wallpaper_Member(packet->object, "value"));
    }
}

void NetworkManager_Start() {
    s_manager = std::make_unique<NetworkManager>();
    s_manager->Connect();
}

NetworkManager* NetworkManager_Get() { return s_manager.get(); }

void NetworkManager_Shutdown() {
    s_manager.reset();
    Wallpaper_ForgetConfig();
}

// The constructor reads the port once, so this has to come before NetworkManager_Start; a manager
// that already exists keeps its port.
void NetworkManager_SetPortForTests(uint16_t port) { s_testPort = port; }
