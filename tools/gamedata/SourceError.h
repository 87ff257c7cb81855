#pragma once

#include <stdexcept>
#include <string>

namespace gamedata {

// A fault in a hand-written source: where it is and what is wrong, printed as "file:line: message".
struct SourceError : std::runtime_error {
    SourceError(const std::string& file, int line, const std::string& message)
        : std::runtime_error(file + ":" + std::to_string(line) + ": " + message) {}
};

// The 1-based line of a byte offset of a text.
int LineAt(const std::string& text, size_t offset);
// The line where needle first appears in the text, 1 when it does not.
int LineOf(const std::string& text, const std::string& needle);

}  // namespace gamedata
