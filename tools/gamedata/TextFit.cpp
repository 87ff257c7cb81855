#include "gamedata/TextFit.h"

#include "gamedata/Json.h"
#include "platform/UserLocale.h"

#include <algorithm>
#include <filesystem>

namespace gamedata {

const Language kLanguages[10] = {{"en", 0},  {"ger", 1}, {"fre", 1}, {"spa", 1}, {"mex", 1},
                                 {"por", 1}, {"kor", 2}, {"jap", 1}, {"chi", 1}, {"chi_t", 1}};

namespace {

// Font set 0's font per size class (huge, big, medium, small, tiny); sets 1 and 2 draw every class
// with one font.
constexpr int32_t kEnglishFonts[5] = {9, 13, 15, 7, 1};
constexpr int32_t kSetFonts[3] = {-1, 10, 11};

constexpr uint32_t kReplacement = 0xfffd;

void Flatten(json_object* value, const std::string& key, std::vector<std::pair<std::string, std::string>>& out) {
    switch (json_object_get_type(value)) {
    case json_type_string:
        out.emplace_back(key, json_object_get_string(value));
        break;
    case json_type_object: {
        json_object_object_foreach(value, name, member) Flatten(member, key.empty() ? name : key + "." + name, out);
        break;
    }
    case json_type_array:
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            Flatten(json_object_array_get_idx(value, i), key + "." + std::to_string(i), out);
        }
        break;
    default:
        break;
    }
}

}  // namespace

int32_t FontOfClass(int32_t fontSet, SizeClass sizeClass) {
    return fontSet == 0 ? kEnglishFonts[int32_t(sizeClass)] : kSetFonts[fontSet];
}

std::vector<std::string> LanguagesOfFont(int32_t font) {
    std::vector<std::string> codes;
    for (const Language& language : kLanguages) {
        for (int32_t c = 0; c < 5; ++c) {
            if (FontOfClass(language.fontSet, SizeClass(c)) == font) {
                codes.push_back(language.code);
                break;
            }
        }
    }
    return codes;
}

std::optional<std::vector<std::pair<std::string, std::string>>> LoadLocaleTexts(const std::string& sourceDirectory,
                                                                               const std::string& code) {
    const std::string path = sourceDirectory + "/i18n/" + code + ".json";
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return std::nullopt;
    const JsonFile table(path);
    if (!json_object_is_type(table.Root(), json_type_object)) table.Fail("", code + ".json holds an object");
    std::vector<std::pair<std::string, std::string>> texts;
    Flatten(table.Root(), "", texts);
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<uint32_t> CodePoints(const std::string& text) {
    std::vector<uint32_t> points;
    for (size_t i = 0; i < text.size();) {
        const uint8_t lead = uint8_t(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
        uint32_t c = length == 1 ? lead : length == 2 ? lead & 0x1f : length == 3 ? lead & 0x0f : lead & 0x07;
        bool valid = length != 0 && i + length <= text.size();
        for (size_t k = 1; valid && k < length; ++k) {
            const uint8_t next = uint8_t(text[i + k]);
            valid = (next >> 6) == 2;
            c = c << 6 | (next & 0x3f);
        }
        points.push_back(valid ? c : kReplacement);
        i += valid ? length : 1;
    }
    return points;
}

std::vector<uint32_t> UpperCase(const std::vector<uint32_t>& text) {
    std::vector<uint32_t> upper;
    upper.reserve(text.size());
    for (uint32_t c : text) upper.push_back(platform::UserLocale_ToUpper(c));
    return upper;
}

}  // namespace gamedata
