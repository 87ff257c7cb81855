#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// One HTTP transfer over the network, run to its end on the calling thread. The client is shared by
// every transfer of the run and made on first use: the user agent, the proxies named by the
// environment and one in-memory cookie store. Only http and https are spoken, also on redirects;
// certificates and host names are always verified, against the system's store or the file that the
// environment variable named by kHttpCaFileVariable gives.

inline constexpr const char* kHttpCaFileVariable = "RUNNER_HTTP_CA_FILE";

struct HttpTransferRequest {
    const char* url;
    const char* method;        // sent as given
    const char* headerLines;   // "Name: value\r\n" lines to send, or null
    const uint8_t* body;       // null for none
    size_t bodyLength;
    bool useCookies;           // false: neither sends stored cookies nor stores new ones
};

struct HttpTransferLimits {
    int64_t maxHeaderBytes;    // of one response's header block
    long connectSeconds;
    long stallSeconds;         // a transfer that moves no byte for this long ends
};

// Receives the final response. Either call answers a failure text to end the transfer, or null.
class HttpTransferSink {
public:
    // The status and the raw header block, status line first; contentLength is -1 when none was given.
    virtual const char* OnResponseHead(int32_t status, const std::string& headerBlock, int64_t contentLength) = 0;
    virtual const char* OnBody(const uint8_t* bytes, size_t count) = 0;

protected:
    ~HttpTransferSink() = default;
};

// The phase in which a transfer failed: naming the connection, the sending or the reading.
enum class HttpTransferStep { None, Connect, Send, Read };

struct HttpTransferResult {
    HttpTransferStep failedStep = HttpTransferStep::None;
    std::string errorText;  // empty on success
};

// Makes the shared client when it does not exist yet; false, with the reason, when it cannot be made.
bool HttpTransfer_Setup(std::string* error);
HttpTransferResult HttpTransfer_Perform(const HttpTransferRequest& request, const HttpTransferLimits& limits,
                                        HttpTransferSink& sink);
// While set, every running transfer ends at its next progress check and new ones end at once.
void HttpTransfer_SetStopping(bool stopping);
