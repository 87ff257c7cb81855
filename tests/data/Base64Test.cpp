/*
 * Checks the base64 encoder and decoder against fixed texts and at the limits of their output
 * memory. The helpers wrap the pointer-and-capacity calls into string functions for the table
 * tests, while the capacity tests call the codec directly on memory filled with '#' to show which
 * bytes were touched. The encoder answers the length of the text without its terminator, even when
 * it refuses; the decoder answers the number of bytes it stored.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/encodings/Base64.h"

namespace {

std::string Encode(const std::string& bytes) {
    char out[64];
    int64_t n = Base64_Encode(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()),
                              out, sizeof out);
    // An answer of 64 or more would be a refusal with out left unset. The helper therefore takes
    // at most 45 bytes, which make 60 characters; 46 would make 64.
    EXPECT_LT(n, static_cast<int64_t>(sizeof out));
    EXPECT_EQ(std::strlen(out), static_cast<size_t>(n));
    return out;
}

// Decodes into a buffer sized by Base64_DecodedSize, as the buffer operations do.
std::string Decode(const char* text) {
    int32_t size = Base64_DecodedSize(text);
    if (size <= 0) return "";
    std::string out(static_cast<size_t>(size), '\0');
    int32_t written = Base64_Decode(text, size, reinterpret_cast<uint8_t*>(out.data()), false);
    // A text that ends early may store fewer bytes than the size worked out for it; the unwritten
    // zeros are cut off.
    out.resize(static_cast<size_t>(written));
    return out;
}

// RFC 4648 test vectors.
const struct {
    const char* plain;
    const char* encoded;
} kVectors[] = {
    {"", ""},
    {"f", "Zg=="},
    {"fo", "Zm8="},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg=="},
    {"fooba", "Zm9vYmE="},
    {"foobar", "Zm9vYmFy"},
};

TEST(Base64, EncodesAndDecodesTheStandardVectors) {
    for (const auto& v : kVectors) {
        EXPECT_EQ(Encode(v.plain), v.encoded) << v.plain;
        EXPECT_EQ(Decode(v.encoded), v.plain) << v.encoded;
    }
    // The length is given because the first byte is zero and would end a C string. These bytes
    // bring out both '+' and '/'.
    const std::string binary("\x00\xff\xfe\x80\x3f", 5);
    EXPECT_EQ(Encode(binary), "AP/+gD8=");
    EXPECT_EQ(Decode("AP/+gD8="), binary);
}

TEST(Base64, DecoderIsLenient) {
    // The lone final Y carries 6 bits, less than a byte, so it adds nothing to "foo".
    const struct {
        const char* name;
        const char* text;
        const char* plain;
    } cases[] = {
        {"no padding", "Zm9vYg", "foob"},
        {"no padding, two bytes", "Zm9vYmE", "fooba"},
        {"lone final character", "Zm9vY", "foo"},
        {"line break ends it", "Zm9v\nYmFy", "foo"},
        {"space ends it", "Zm9v YmFy", "foo"},
        {"text after padding", "Zg==Zm9v", "f"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Decode(c.text), c.plain) << c.name;
    EXPECT_LE(Base64_DecodedSize(""), 0);
}

TEST(Base64, DecodedSizeIsExactForAlphabetTexts) {
    for (const auto& v : kVectors) {
        // For an empty text only a size of 0 or less is expected, not an exact one.
        if (*v.encoded == 0) continue;
        EXPECT_EQ(Base64_DecodedSize(v.encoded), static_cast<int32_t>(std::strlen(v.plain))) << v.encoded;
    }
    // Seven characters without padding hold 7 * 3 / 4 = 5 whole bytes.
    EXPECT_EQ(Base64_DecodedSize("Zm9vYmE"), 5);
}

TEST(Base64, DecodeNeverPassesTheCapacity) {
    uint8_t out[8];
    std::memset(out, '#', sizeof out);
    // The text holds 6 bytes. The second group is cut after its first byte, and the '#' behind it
    // must survive.
    EXPECT_EQ(Base64_Decode("Zm9vYmFy", 4, out, false), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), "foob#");

    // With the terminate flag the final partial group leaves the last byte for the terminator.
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64_Decode("Zm9vYg==", 4, out, true), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), std::string("foo\0#", 5));

    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64_Decode("Zm9vYg==", 6, out, true), 4);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), std::string("foob\0#", 6));

    // A text that stops early leaves the rest of the output as the caller prepared it.
    std::memset(out, 0, sizeof out);
    // '*' is outside the alphabet and ends the decoding after the first group.
    EXPECT_EQ(Base64_Decode("Zm9v*mFy", 6, out, false), 3);
    EXPECT_EQ(out[3], 0);
}

TEST(Base64, EncodeRefusesAnOutputWithoutRoomForTheTerminator) {
    const uint8_t bytes[] = {'f', 'o', 'o'};
    char out[8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(Base64_Encode(bytes, 3, out, 4), 4);  // 4 characters + terminator need 5
    EXPECT_EQ(out[0], '#');
    // Refusal and success both answer 4, so a caller has to compare the answer with its capacity
    // to tell them apart.
    EXPECT_EQ(Base64_Encode(bytes, 3, out, 5), 4);
    EXPECT_STREQ(out, "Zm9v");
    // The capacity callers give (n * 4 / 3 + 4) always suffices.
    for (int32_t n = 0; n <= 3; ++n) EXPECT_LT(Base64_Encode(bytes, n, out, n * 4 / 3 + 4), n * 4 / 3 + 4);
}

}  // namespace
