#pragma once

#include <json-c/json.h>

#include <cstdint>
#include <string>

namespace gamedata {

// A JSON source file held whole. Semantic faults name the line of the row they concern: the first
// line where the row's key text appears.
class JsonFile {
public:
    // Reads and parses the file; a missing file or bad JSON is a SourceError at the fault's line.
    explicit JsonFile(std::string path);
    ~JsonFile();
    JsonFile(const JsonFile&) = delete;
    JsonFile& operator=(const JsonFile&) = delete;

    json_object* Root() const { return root_; }
    const std::string& Path() const { return path_; }
    // The line where the quoted text first appears, 1 when it does not.
    int LineNear(const std::string& near) const;
    [[noreturn]] void Fail(const std::string& near, const std::string& message) const;

    // Typed members of an object row; a wrong type is an error, a missing one gives the fallback
    // unless required.
    std::string Text(json_object* row, const char* key, const char* fallback, const std::string& near) const;
    int32_t Int(json_object* row, const char* key, int32_t fallback, int32_t low, int32_t high,
                const std::string& near) const;
    bool Bool(json_object* row, const char* key, bool fallback, const std::string& near) const;
    json_object* Array(json_object* row, const char* key, const std::string& near) const;

private:
    std::string path_;
    std::string text_;
    json_object* root_ = nullptr;
};

}  // namespace gamedata
