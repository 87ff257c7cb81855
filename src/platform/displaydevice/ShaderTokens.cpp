#include "platform/displaydevice/ShaderTokens.h"

#include <algorithm>
#include <cctype>

namespace platform {

bool ShaderTokens_IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

std::string ShaderTokens_WithoutComments(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        if (text.compare(i, 2, "//") == 0) {
            i = std::min(text.find('\n', i), text.size());
            out += ' ';
        } else if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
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

}  // namespace platform
