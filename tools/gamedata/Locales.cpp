#include "gamedata/Locales.h"

#include "gamedata/Json.h"

#include <fstream>
#include <sstream>

namespace gamedata {

namespace {

// The locales the game offers besides "en", in the order of its language table.
constexpr const char* kOtherLocales[] = {"ger", "fre", "spa", "mex", "por", "kor", "jap", "chi", "chi_t"};

// A copy of the value with every string inside it prefixed.
json_object* Prefixed(json_object* value, const std::string& prefix) {
    switch (json_object_get_type(value)) {
    case json_type_string:
        return json_object_new_string((prefix + json_object_get_string(value)).c_str());
    case json_type_array: {
        json_object* copy = json_object_new_array();
        for (size_t i = 0; i < json_object_array_length(value); ++i) {
            json_object_array_add(copy, Prefixed(json_object_array_get_idx(value, i), prefix));
        }
        return copy;
    }
    case json_type_object: {
        json_object* copy = json_object_new_object();
        json_object_object_foreach(value, key, member) json_object_object_add(copy, key, Prefixed(member, prefix));
        return copy;
    }
    default:
        return json_object_get(value);
    }
}

}  // namespace

std::vector<std::pair<std::string, std::string>> BuildLocaleFiles(const std::string& sourceDirectory) {
    const JsonFile english(sourceDirectory + "/i18n/en.json");
    if (!json_object_is_type(english.Root(), json_type_object)) english.Fail("", "en.json holds an object");
    std::ifstream in(english.Path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<std::pair<std::string, std::string>> files = {{"en.json", text.str()}};
    for (const char* code : kOtherLocales) {
        json_object* copy = Prefixed(english.Root(), "[" + std::string(code) + "] ");
        files.emplace_back(std::string(code) + ".json",
                           std::string(json_object_to_json_string_ext(
                               copy, JSON_C_TO_STRING_PRETTY | JSON_C_TO_STRING_SPACED | JSON_C_TO_STRING_NOSLASHESCAPE)) +
                               "\n");
        json_object_put(copy);
    }
    return files;
}

}  // namespace gamedata
