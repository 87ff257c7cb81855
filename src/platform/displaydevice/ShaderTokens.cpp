/*
 * Turns shader source into a flat list of tokens by blanking comments first and then cutting at
 * whitespace and marks. The expanding reader takes directive lines out before tokenizing the rest,
 * then replaces aliased tokens one for one, refusing source whose directives it cannot reduce to
 * that.
 */
#include "platform/displaydevice/ShaderTokens.h"

#include <algorithm>
#include <cctype>
#include <sstream>
#include <utility>

namespace platform {

bool ShaderTokens_IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string ShaderTokens_WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            // Stops on the line break, not past it, so the next pass copies it and directives stay
            // on their own lines.
            i = std::min(text.find('\n', i), text.size());
            out += ' ';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            // An unclosed block comment swallows the rest of the text.
            i = end == std::string::npos ? text.size() : end + 2;
            out += ' ';
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::vector<std::string> ShaderTokens_Of(const std::string& text) {
    const std::string source = ShaderTokens_WithoutComments(text);
    std::vector<std::string> tokens;
    for (size_t i = 0; i < source.size();) {
        if (std::isspace(static_cast<unsigned char>(source[i]))) {
            ++i;
            continue;
        }
        size_t end = i + 1;
        // A dot only continues a token: `a.x*1.0` gives `a.x`, `*`, `1.0`, but `.5` gives `.` and
        // `5`.
        if (ShaderTokens_IdentifierChar(source[i]))
            while (end < source.size() && (ShaderTokens_IdentifierChar(source[end]) || source[end] == '.')) ++end;
        tokens.push_back(source.substr(i, end - i));
        i = end;
    }
    return tokens;
}

bool ShaderTokens_IsName(const std::string& token) {
    return !token.empty() && (std::isalpha(static_cast<unsigned char>(token[0])) || token[0] == '_');
}

bool ShaderTokens_Expanded(const std::string& text, std::vector<std::string>* tokens,
                           std::map<std::string, std::string>* defines) {
    std::map<std::string, std::string> aliases;
    std::istringstream lines(ShaderTokens_WithoutComments(text));
    std::string body;
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] != '#') {
            body += line + '\n';
            continue;
        }
        const std::vector<std::string> words = ShaderTokens_Of(line.substr(first + 1));
        if (!words.empty() && words[0] == "version") continue;
        // Exactly three words are needed, so `#define N -1` (four) and macros with parameters are
        // refused.
        if (words.size() != 3 || words[0] != "define" || !ShaderTokens_IsName(words[1])) return false;
        aliases[words[1]] = words[2];
    }
    if (text.find("##") != std::string::npos) return false;
    *tokens = ShaderTokens_Of(body);
    // Substitution waits until every line is read, so a define also reaches uses above it, and the
    // last of two for one name wins.
    for (std::string& token : *tokens) {
        // Follows chains such as A to B to 4; one still unresolved after eight steps is refused
        // below.
        for (int depth = 0; depth < 8; ++depth) {
            const auto alias = aliases.find(token);
            if (alias == aliases.end()) break;
            token = alias->second;
        }
        if (aliases.count(token)) return false;  // a loop of aliases
    }
    if (defines) *defines = std::move(aliases);
    return true;
}

}  // namespace platform
