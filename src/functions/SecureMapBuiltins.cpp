/*
 * Saves script maps as text bound to one machine and loads them back, through either a file or a
 * buffer. Saving turns the map into JSON, encodes it in Base64 with its zero byte, and puts a tag
 * derived from the machine id in front. Loading bounds the size, reads the bytes and passes them
 * to LoadSecureText, which compares the tag before it decodes anything. Both directions rely on
 * DS_SecureMachineTag, so a change to the tag's recipe or length affects saving and loading
 * together.
 */
#include "functions/SecureMapBuiltins.h"

#include "data/buffers/BufferDataType.h"
#include "data/buffers/BufferManager.h"
#include "data/buffers/IBuffer.h"
#include "data/encodings/Base64.h"
#include "data/encodings/JSONConversion.h"
#include "data/encodings/SHA1.h"
#include "data/files/LoadSave.h"
#include "data/files/LoadSaveFile.h"
#include "platform/SystemInfo.h"
#include "runtime/code/ArgumentReaders.h"
#include "runtime/memory/MemoryManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

// Limit for both loaders, 67108864 bytes by default. They narrow the accepted size to int for the
// read, so the limit must not exceed INT32_MAX.
int64_t g_SecureMapMaxBytes = int64_t(64) << 20;

namespace {

// Five groups of 16 hex digits, as DS_SecureMachineTag builds them.
constexpr size_t kTagLength = 80;
constexpr int kPathCapacity = 1024;
// The character of the identifier that picks the tag's position, and the bytes that mix the
// picked character on even and odd positions. Changing any of them makes every saved file
// unreadable.
constexpr size_t kTagIndex = 7;
constexpr uint8_t kEvenMix = 0x5A;
constexpr uint8_t kOddMix = 0xA5;

void Sha1(const std::string& text, SHA1Context* context) {
    context->Reset();
    // The terminating zero byte is hashed too.
    context->Input(reinterpret_cast<const uint8_t*>(text.c_str()), text.size() + 1);
    context->Result();
}

// The map's JSON text; "{ }" when the handle names no map.
std::string MapJson(int32_t map) {
    char* text = nullptr;
    JSON_DsMapToText(map, &text);
    std::string json = text ? text : "{ }";
    MemoryManager_Free(text);
    return json;
}

// A new map from a secure text, or -1: the tag must be this machine's, and the rest must decode to
// a JSON text followed by its one zero byte.
int32_t LoadSecureText(const uint8_t* bytes, size_t length) {
    // The length test also keeps the subtraction below from wrapping around.
    if (length < kTagLength || !DS_SecureTagMatches(bytes, length)) return -1;
    const std::string encoded(reinterpret_cast<const char*>(bytes) + kTagLength, length - kTagLength);
    // Four Base64 characters carry three bytes, with some room to spare: 8 characters give 3 * 9 /
    // 4 + 4 = 10, though they hold at most 6 bytes. The 64-bit arithmetic lets the next line
    // reject what Base64_Decode's 32-bit capacity cannot express.
    const int64_t capacity = (int64_t(3) * int64_t(encoded.size() + 1)) / 4 + 4;
    if (capacity > INT32_MAX) return -1;
    std::vector<uint8_t> decoded(size_t(capacity), 0xff);
    const int32_t count = Base64_Decode(encoded.c_str(), int32_t(capacity), decoded.data(), false);
    // The first zero byte must also be the last decoded one. "{ }" passes as 4 bytes with its zero
    // at index 3; a zero any earlier would cut the JSON text short unnoticed.
    if (count <= 0 || decoded[size_t(count) - 1] != 0 || std::memchr(decoded.data(), 0, size_t(count)) != &decoded[size_t(count) - 1])
        return -1;
    return JSON_TextToDsMap(reinterpret_cast<const char*>(decoded.data()), -1);
}

// The result is 0 whether or not a file gets written.
void ds_map_secure_save(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    const int32_t map = Value_GetArgInt32(args, 0);
    const char* name = Value_GetArgString(args, 1);
    const std::string text = DS_SecureMapText(map, platform::SystemInfo_MachineId());
    if (name && text.size() <= size_t(INT32_MAX)) LoadSave_WriteSaveFile(name, text.data(), int(text.size()));
}

void ds_map_secure_save_buffer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, 0);
    const int32_t map = Value_GetArgInt32(args, 0);
    const int32_t buffer = Value_GetArgInt32(args, 1);
    RValue text;
    Value_InitString(&text, DS_SecureMapText(map, platform::SystemInfo_MachineId()).c_str());
    // The buffer write's own return value replaces the initial 0.
    Value_SetReal(&result, Buffer_Write(buffer, buffer_text, &text));
    Value_Free(&text);
}

void ds_map_secure_load(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    // Set first, so that each early return below reports failure as -1.
    Value_SetReal(&result, -1);
    const char* name = Value_GetArgString(args, 0);
    char path[kPathCapacity];
    if (!name || LoadSave_ResolveSavePath(path, sizeof path, name) != 0 || !*path) return;
    // The size is known before any whole-file read, so that a huge file claims no memory.
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > uintmax_t(g_SecureMapMaxBytes)) return;
    LoadSaveFile* file = LoadSaveFile::Open(path, "rb");
    if (!file) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const int read = bytes.empty() ? 0 : file->ReadBytes(bytes.data(), 1, int(bytes.size()));
    LoadSaveFile::Close(file);
    // Only the bytes actually read count; a negative read result becomes length 0, which fails the
    // tag check.
    Value_SetReal(&result, LoadSecureText(bytes.data(), size_t(std::max(read, 0))));
}

void ds_map_secure_load_buffer(RValue& result, TVObjectBase*, TVObjectBase*, int, RValue* args) {
    Value_SetReal(&result, -1);
    IBuffer* buffer = Buffer_Get(Value_GetArgInt32(args, 0));
    if (!buffer) return;
    // Everything from the buffer's current position to its end is taken as the secure text: size
    // 200 at position 50 gives 150 bytes.
    const int64_t rest = int64_t(buffer->size) - int64_t(buffer->position);
    if (rest <= 0 || rest > g_SecureMapMaxBytes) return;
    std::vector<uint8_t> bytes(static_cast<size_t>(rest));
    const int read = buffer->ReadBytes(bytes.data(), 1, int(rest));
    Value_SetReal(&result, LoadSecureText(bytes.data(), size_t(std::max(read, 0))));
}

constexpr BuiltinFunctionRecord kSecureMapBuiltins[] = {
    {"ds_map_secure_save", ds_map_secure_save, 2},
    {"ds_map_secure_load", ds_map_secure_load, 1},
    {"ds_map_secure_load_buffer", ds_map_secure_load_buffer, 1},
    {"ds_map_secure_save_buffer", ds_map_secure_save_buffer, 2},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> SecureMap_Builtins{kSecureMapBuiltins};

std::string DS_SecureMachineTag(std::string machineId) {
    // An empty id would make n zero and the modulo below a division by zero.
    if (machineId.empty()) machineId = platform::kMachineIdUnknown;
    const size_t n = machineId.size();
    // For the id "ABCDEFGHIJ", the character at index 7 is 'H' (72), and 72 % 10 gives position 2.
    // 'C' (0x43) stands there, and the even mix makes it 0x19, so digits is "025". The first hash
    // then covers "AB025CDEFGHIJ" and the second "025".
    const size_t position = size_t(uint8_t(machineId[kTagIndex % n])) % n;
    const auto mixed = uint8_t(uint8_t(machineId[position]) ^ (position % 2 == 0 ? kEvenMix : kOddMix));
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03d", int(mixed));
    SHA1Context a, b;
    Sha1(machineId.substr(0, position) + digits + machineId.substr(position), &a);
    Sha1(digits, &b);
    std::string tag;
    for (int i = 0; i < 5; ++i) {
        char group[17];
        // The two hashes alternate word by word, 8 digits each; the array's 17th byte holds the
        // terminator.
        std::snprintf(group, sizeof group, "%08x%08x", a.hash[i], b.hash[i]);
        tag += group;
    }
    return tag;
}

bool DS_SecureTagMatches(const uint8_t* first, size_t length) {
    const std::string tag = DS_SecureMachineTag(platform::SystemInfo_MachineId());
    return length >= kTagLength && std::memcmp(first, tag.data(), kTagLength) == 0;
}

// The id is a parameter, but loading compares against this machine's own id, so text made with a
// different one does not load here.
std::string DS_SecureMapText(int32_t map, const std::string& machineId) {
    const std::string json = MapJson(map);
    const size_t length = json.size() + 1;  // the zero byte is encoded too
    // Each started group of 3 bytes takes 4 characters, plus one spare byte: "{ }" with its zero
    // is 4 bytes and gets 9. The resize below keeps just the length the encoder reports.
    std::string encoded((length + 2) / 3 * 4 + 1, '\0');
    const int64_t written = Base64_Encode(reinterpret_cast<const uint8_t*>(json.c_str()), int32_t(length), encoded.data(),
                                          int32_t(encoded.size()));
    encoded.resize(size_t(written));
    return DS_SecureMachineTag(machineId) + encoded;
}
