#pragma once

#include "runtime/code/BuiltinFunctionTable.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Maps saved to files and buffers that only this machine loads back: an 80-character tag made from
// the machine's identifier, then the map's JSON text (with its zero byte) in Base64. The content is
// not enciphered: the tag ties it to the machine, and anyone can edit the Base64 part.

// ds_map_secure_save, ds_map_secure_save_buffer, ds_map_secure_load, ds_map_secure_load_buffer.
extern const std::span<const BuiltinFunctionRecord> SecureMap_Builtins;

// The 80 lowercase hexadecimal digits that tie a file to the machine of that identifier; an
// empty identifier stands for "NOT SUPPORTED".
std::string DS_SecureMachineTag(std::string machineId);
// The first 80 bytes equal this machine's tag.
bool DS_SecureTagMatches(const uint8_t* first, size_t length);
// The whole secure text of the map, for the given identifier.
std::string DS_SecureMapText(int32_t map, const std::string& machineId);

// The largest secure text that is read; a larger file or buffer rest loads as -1.
extern int64_t g_SecureMapMaxBytes;
