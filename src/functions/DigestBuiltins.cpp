#include "functions/DigestBuiltins.h"

#include "data/encodings/Base64.h"
#include "data/encodings/MD5.h"
#include "data/encodings/SHA1.h"
#include "data/files/LoadSave.h"
#include "functions/TextBuiltin.h"
#include "runtime/values/UTF8.h"

#include <climits>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

// Files are fed to a digest in pieces of this many bytes.
constexpr size_t kFilePiece = 2048;

struct MD5Digest {
    MD5Context context;
    MD5Digest() { context.Init(); }
    void Add(const uint8_t* bytes, size_t count) { context.Update(bytes, count); }
    std::string Text() {
        context.Final();
        char text[33];
        context.HexDigest(text);
        return text;
    }
};

struct SHA1Digest {
    SHA1Context context;
    SHA1Digest() { context.Reset(); }
    void Add(const uint8_t* bytes, size_t count) { context.Input(bytes, count); }
    std::string Text() {
        context.Result();
        char text[41];
        context.HexDigest(text);
        return text;
    }
};

template <typename Digest>
std::string DigestUtf8(std::string_view text) {
    Digest digest;
    digest.Add(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return digest.Text();
}

// Each character as one 16-bit little-endian unit, or, from U+10000 up, as its 32-bit
// little-endian value: the units that scripts of this runner have always hashed, no surrogates.
template <typename Digest>
std::string DigestUnicode(const char* text) {
    Digest digest;
    for (uint32_t c; (c = uint32_t(UTF8_DecodeChar(text))) != 0;) {
        const uint8_t units[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), uint8_t(c >> 24)};
        digest.Add(units, c < 0x10000 ? 2 : 4);
    }
    return digest.Text();
}

// The save area's copy when there is one, else the game's; "" for a file in neither place or one
// that cannot be opened.
template <typename Digest>
std::string DigestFile(const char* name) {
    const std::string path = LoadSave_ExistingPath(name);
    if (path.empty()) return "";
    const std::unique_ptr<FILE, int (*)(FILE*)> file(LoadSave_OpenFile(path.c_str(), "rb"), std::fclose);
    if (!file) return "";
    Digest digest;
    uint8_t piece[kFilePiece];
    for (size_t read; (read = std::fread(piece, 1, sizeof piece, file.get())) > 0;) digest.Add(piece, read);
    return digest.Text();
}

std::string Base64Encode(std::string_view text) {
    // The encoded text and its terminator must fit an int32 capacity.
    if (text.size() > size_t(INT32_MAX / 4 * 3 - 3)) return "";
    std::string encoded((text.size() + 2) / 3 * 4 + 1, '\0');
    Base64_Encode(reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), encoded.data(),
                  int32_t(encoded.size()));
    encoded.pop_back();
    return encoded;
}

// The decoded bytes up to the first zero byte; decoding stops at the first character outside the
// alphabet, a line break included.
std::string Base64Decode(const char* text) {
    const int32_t size = Base64_DecodedSize(text);
    if (size <= 0) return "";
    std::string decoded(size_t(size) + 1, '\0');
    Base64_Decode(text, size + 1, reinterpret_cast<uint8_t*>(decoded.data()), true);
    return decoded;
}

constexpr BuiltinFunctionRecord kDigestBuiltins[] = {
    {"base64_encode", TextBuiltin<Base64Encode>, 1},
    {"base64_decode", TextBuiltin<Base64Decode>, 1},
    {"md5_string_unicode", TextBuiltin<DigestUnicode<MD5Digest>>, 1},
    {"md5_string_utf8", TextBuiltin<DigestUtf8<MD5Digest>>, 1},
    {"md5_file", TextBuiltin<DigestFile<MD5Digest>>, 1},
    {"sha1_string_unicode", TextBuiltin<DigestUnicode<SHA1Digest>>, 1},
    {"sha1_string_utf8", TextBuiltin<DigestUtf8<SHA1Digest>>, 1},
    {"sha1_file", TextBuiltin<DigestFile<SHA1Digest>>, 1},
};

}  // namespace

const std::span<const BuiltinFunctionRecord> Digest_Builtins{kDigestBuiltins};
