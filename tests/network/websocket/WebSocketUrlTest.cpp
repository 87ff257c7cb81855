/*
 * Runs the URL parser and the frame header code on fixed tables, with no socket involved. Accepted
 * URLs are compared part by part, and refused ones must throw with the URL quoted in the message.
 * For frames, the writer's output is fed to the reader, so the two must agree on lengths, header
 * size and mask; hand-made bytes then cover what the reader refuses or finds too short.
 */
#include "network/websocket/WebSocketFrame.h"
#include "network/websocket/WebSocketUrl.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

struct UrlCase {
    const char* url;
    int32_t defaultSecure;
    int32_t secure;
    const char* host;
    uint16_t port;
    const char* path;
};

TEST(WebSocketUrlTest, ParsesSchemeHostPortAndPath) {
    const UrlCase cases[] = {
        {"ws://host:8080", 0, 0, "host", 8080, "/"},
        {"wss://host", 0, 1, "host", 443, "/"},
        {"host", 0, 0, "host", 80, "/"},
        {"host", 1, 1, "host", 443, "/"},
        {"ws://host/a/b?x=1", 1, 0, "host", 80, "/a/b?x=1"},
        {"wss:///host:1/p", 0, 1, "host", 1, "/p"},
        // A query right after the host, with no '/' before it, is part of the host name.
        {"ws://host?x=1", 0, 0, "host?x=1", 80, "/"},
        {"ws://h:65535/", 0, 0, "h", 65535, "/"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        const WebSocketURL url = WebSocket_ParseURL(c.url, c.defaultSecure);
        EXPECT_EQ(url.secure, c.secure);
        EXPECT_EQ(url.host, c.host);
        EXPECT_EQ(url.port, c.port);
        EXPECT_EQ(url.path, c.path);
    }
}

TEST(WebSocketUrlTest, RefusesWhatDoesNotParse) {
    // The scheme is matched by case, and after a colon there must be a decimal port up to 65535
    // that ends at '/' or at the end of the string. An empty host is refused even when a port
    // follows.
    for (const char* url : {"http://host", "WS://host", "ws://host:", "ws://host:x/", "ws://host:65536", "ws://host:99999999999",
                            "ws://host:80?x=1", "ws://", "ws://:80/", ""}) {
        SCOPED_TRACE(url);
        try {
            WebSocket_ParseURL(url, 0);
            ADD_FAILURE() << "parsed";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Invalid WebSocket URL '") + url + "'");
        }
    }
}

TEST(WebSocketFrameTest, HeaderGrowsWithLengthAndMask) {
    // Lengths on both sides of the points where the length field grows: none, 2 or 8 bytes follow
    // the first 2.
    const struct {
        size_t length;
        size_t header;
    } cases[] = {{0, 2}, {125, 2}, {126, 4}, {65535, 4}, {65536, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<uint8_t> payload(c.length, 0x5A);
        for (bool masked : {false, true}) {
            size_t size = 0;
            // With no buffer the writer reports the size needed and returns false. A masked
            // payload of 126 bytes needs 4 + 4 + 126 = 134.
            EXPECT_FALSE(WebSocket_WriteFrame(nullptr, &size, payload.data(), payload.size(), masked, false));
            const size_t header = c.header + (masked ? 4 : 0);
            ASSERT_EQ(size, header + c.length);
            std::vector<uint8_t> frame(size);
            ASSERT_TRUE(WebSocket_WriteFrame(frame.data(), &size, payload.data(), payload.size(), masked, masked));
            EXPECT_EQ(frame[0], masked ? 0x81 : 0x82);
            WebSocketFrameHeader read;
            ASSERT_EQ(WebSocket_ReadFrameHeader(frame.data(), frame.size(), &read), 1);
            EXPECT_EQ(read.length, c.length);
            EXPECT_EQ(read.headerSize, header);
            EXPECT_EQ(read.masked, masked);
            for (size_t i = 0; i < c.length; ++i) ASSERT_EQ(frame[header + i] ^ (masked ? read.mask[i & 3] : 0), 0x5A);
        }
    }
}

TEST(WebSocketFrameTest, MalformedHeadersAreRefused) {
    const std::vector<std::vector<uint8_t>> cases = {
        {0xF2, 0x00},                                                  // reserved bits
        {0x83, 0x00},                                                  // unknown opcode
        {0x09, 0x00},                                                  // fragmented ping
        {0x89, 0x7E, 0x00, 0x7E},                                      // ping longer than 125
        {0x82, 0x7F, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00},  // 2^63 bytes
    };
    for (const auto& bytes : cases) {
        WebSocketFrameHeader header;
        EXPECT_EQ(WebSocket_ReadFrameHeader(bytes.data(), bytes.size(), &header), -1);
    }
    // 0x7F announces 8 length bytes and one is present, so the reader answers 0 for "more bytes
    // needed", not -1.
    const uint8_t partial[] = {0x82, 0x7F, 0x00};
    WebSocketFrameHeader header;
    EXPECT_EQ(WebSocket_ReadFrameHeader(partial, sizeof partial, &header), 0);
}

}  // namespace
