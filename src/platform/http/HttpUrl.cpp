#include "platform/http/HttpUrl.h"

#include <curl/curl.h>

#include <cstdlib>
#include <memory>

namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The part, URL-decoded; empty when the URL has none.
std::string Part(CURLU* url, CURLUPart part, unsigned flags = CURLU_URLDECODE) {
    char* text = nullptr;
    if (curl_url_get(url, part, &text, flags) != CURLUE_OK || !text) return {};
    std::string copy(text);
    curl_free(text);
    return copy;
}

}  // namespace

bool HTTP_CrackUrl(const char* url, HTTP_UrlParts* parts, std::string* error) {
    *parts = HTTP_UrlParts{};
    std::unique_ptr<CURLU, UrlDeleter> handle(curl_url());
    if (!handle) {
        *error = "out of memory";
        return false;
    }
    // Any scheme is parsed here; which ones may be fetched is the caller's test.
    const CURLUcode parsed = curl_url_set(handle.get(), CURLUPART_URL, url ? url : "", CURLU_NON_SUPPORT_SCHEME);
    if (parsed != CURLUE_OK) {
        *error = curl_url_strerror(parsed);
        return false;
    }
    const std::string scheme = Part(handle.get(), CURLUPART_SCHEME, 0);
    parts->scheme = scheme == "http" ? HTTP_UrlParts::SCHEME_HTTP
                    : scheme == "https" ? HTTP_UrlParts::SCHEME_HTTPS
                                        : HTTP_UrlParts::SCHEME_OTHER;
    parts->host = Part(handle.get(), CURLUPART_HOST, 0);
    parts->userName = Part(handle.get(), CURLUPART_USER);
    parts->password = Part(handle.get(), CURLUPART_PASSWORD);
    parts->path = Part(handle.get(), CURLUPART_PATH, 0);
    if (const std::string query = Part(handle.get(), CURLUPART_QUERY, 0); !query.empty()) parts->path += "?" + query;
    if (const std::string fragment = Part(handle.get(), CURLUPART_FRAGMENT, 0); !fragment.empty())
        parts->path += "#" + fragment;
    const std::string port = Part(handle.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    parts->port = port.empty() ? 0 : uint16_t(std::strtoul(port.c_str(), nullptr, 10));
    return true;
}
