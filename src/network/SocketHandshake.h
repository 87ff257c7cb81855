#pragma once

#include <cstdint>

// The bytes that open every framed connection of the runner's servers: the server's greeting
// (17 characters and a zero), then a login of the client and the server's confirmation, each
// three u32 words ending with the message's own length.
inline constexpr char kSocketGreeting[18] = "Tavi Runner Link.";
inline constexpr uint32_t kSocketGreetingSize = sizeof kSocketGreeting;
inline constexpr uint32_t kSocketLoginSize = 16;
inline constexpr uint32_t kSocketConfirmationSize = 12;
// The words of a game's login and of the server's confirmation: the wire protocol between two
// runners of this program, fixed for good (the debugger link has words of its own).
inline constexpr uint32_t kSocketLoginWords[2] = {0x52554E4Cu, 0x4F47494Eu};
inline constexpr uint32_t kSocketConfirmationWords[2] = {0x52554E43u, 0x4F4E4649u};

// The framing of debugger packets: magic, 44, then the packet's total size.
inline constexpr uint32_t kDebugPacketMagic = 0xBE11C0DEu;
inline constexpr uint32_t kDebugPacketMark = 44;
