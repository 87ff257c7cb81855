/*
 * Loads a whole JSON file into a json-c tree and reads typed fields from its objects, turning each
 * problem it finds into a SourceError with a path and line. The constructor keeps the raw text
 * beside the tree, because the tree holds no line numbers: the getters pass a nearby name to Fail,
 * which searches the text for it. The JsonFile owns the root, so objects handed out are borrowed
 * and must not outlive it.
 */
#include "gamedata/Json.h"

#include "gamedata/SourceError.h"

#include <fstream>
#include <sstream>

namespace gamedata {

int LineAt(const std::string& text, size_t offset) {
    int line = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) line += text[i] == '\n';
    return line;
}

int LineOf(const std::string& text, const std::string& needle) {
    const size_t at = needle.empty() ? std::string::npos : text.find(needle);
    return at == std::string::npos ? 1 : LineAt(text, at);
}

JsonFile::JsonFile(std::string path) : path_(std::move(path)) {
    std::ifstream in(path_, std::ios::binary);
    if (!in) throw SourceError(path_, 1, "cannot read the file");
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text_ = buffer.str();
    json_tokener* tokener = json_tokener_new();
    root_ = json_tokener_parse_ex(tokener, text_.c_str(), int(text_.size()));
    const json_tokener_error error = json_tokener_get_error(tokener);
    const size_t end = json_tokener_get_parse_end(tokener);
    json_tokener_free(tokener);
    // A file holding just null ends here too, since json-c represents null as a null pointer.
    if (error != json_tokener_success || root_ == nullptr) {
        if (root_ != nullptr) json_object_put(root_);
        root_ = nullptr;
        const char* what = error == json_tokener_continue ? "the text ends inside a value"
                                                           : json_tokener_error_desc(error);
        throw SourceError(path_, LineAt(text_, end), std::string("bad JSON: ") + what);
    }
    for (size_t i = end; i < text_.size(); ++i) {
        if (text_[i] != ' ' && text_[i] != '\n' && text_[i] != '\r' && text_[i] != '\t') {
            // The destructor does not run when a constructor throws, so the tree is released here.
            json_object_put(root_);
            root_ = nullptr;
            throw SourceError(path_, LineAt(text_, i), "bad JSON: text after the value");
        }
    }
}

JsonFile::~JsonFile() {
    if (root_ != nullptr) json_object_put(root_);
}

// The quotes keep box from matching inside "boxes".
int JsonFile::LineNear(const std::string& near) const {
    return LineOf(text_, near.empty() ? near : "\"" + near + "\"");
}

// Always throws; the getters rely on it not returning.
void JsonFile::Fail(const std::string& near, const std::string& message) const {
    throw SourceError(path_, LineNear(near), message);
}

std::string JsonFile::Text(json_object* row, const char* key, const char* fallback, const std::string& near) const {
    json_object* value = nullptr;
    // An explicit null counts as missing. A null fallback makes the key required.
    if (!json_object_object_get_ex(row, key, &value) || value == nullptr) {
        if (fallback == nullptr) Fail(near, std::string("missing \"") + key + "\"");
        return fallback;
    }
    if (!json_object_is_type(value, json_type_string)) Fail(near, std::string("\"") + key + "\" is not a string");
    return json_object_get_string(value);
}

int32_t JsonFile::Int(json_object* row, const char* key, int32_t fallback, int32_t low, int32_t high,
                      const std::string& near) const {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(row, key, &value) || value == nullptr) return fallback;
    if (!json_object_is_type(value, json_type_int)) Fail(near, std::string("\"") + key + "\" is not an integer");
    // Read as 64 bits so that 3000000000 is refused even when high is 2147483647. The fallback is
    // not range-checked.
    const int64_t number = json_object_get_int64(value);
    if (number < low || number > high) {
        Fail(near, std::string("\"") + key + "\" is out of range (" + std::to_string(low) + " to " +
                       std::to_string(high) + ")");
    }
    return int32_t(number);
}

bool JsonFile::Bool(json_object* row, const char* key, bool fallback, const std::string& near) const {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(row, key, &value) || value == nullptr) return fallback;
    if (!json_object_is_type(value, json_type_boolean)) Fail(near, std::string("\"") + key + "\" is not true or false");
    return json_object_get_boolean(value) != 0;
}

// Returns null for a missing list, so callers must check before iterating.
json_object* JsonFile::Array(json_object* row, const char* key, const std::string& near) const {
    json_object* value = nullptr;
    if (!json_object_object_get_ex(row, key, &value) || value == nullptr) return nullptr;
    if (!json_object_is_type(value, json_type_array)) Fail(near, std::string("\"") + key + "\" is not a list");
    return value;
}

}  // namespace gamedata
