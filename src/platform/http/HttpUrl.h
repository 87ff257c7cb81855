#pragma once

#include <cstdint>
#include <string>

// The parts of a URL that decide whether a request may start: the transfer itself is given the
// whole URL.
struct HTTP_UrlParts {
    enum Scheme : int32_t { SCHEME_OTHER = 0, SCHEME_HTTP = 3, SCHEME_HTTPS = 4 };

    std::string host;
    int32_t scheme = SCHEME_HTTP;
};

// Splits the URL; false, with the parser's reason and the parts left empty, when it is not one.
bool HTTP_CrackUrl(const char* url, HTTP_UrlParts* parts, std::string* error);
