/*
 * Runs a TLS client through OpenSSL on a descriptor that the caller connects, owns and closes.
 * Open builds the session from one shared context. Handshake, Read and Write then make one OpenSSL
 * call each, and Settle turns an unfinished result into 0 or -1 and records in waiting_ what to
 * wait for.
 */
#include "platform/net/TlsStream.h"

#include "platform/http/HttpTransfer.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <cstdlib>

namespace platform {

namespace {

// One context for every session: verification on, TLS 1.2 or newer, the authorities loaded once.
SSL_CTX* SharedContext() {
    // Made on the first call only, so the CA-file variable is read once; a null from a failed
    // start is kept too.
    static SSL_CTX* context = [] {
        SSL_CTX* made = SSL_CTX_new(TLS_client_method());
        if (!made) return made;
        SSL_CTX_set_min_proto_version(made, TLS1_2_VERSION);
        SSL_CTX_set_verify(made, SSL_VERIFY_PEER, nullptr);
        const char* caFile = std::getenv(kHttpCaFileVariable);
        if (caFile && *caFile)
            SSL_CTX_load_verify_locations(made, caFile, nullptr);
        else
            SSL_CTX_set_default_verify_paths(made);
        return made;
    }();
    return context;
}

SSL* AsSsl(void* ssl) { return static_cast<SSL*>(ssl); }

}  // namespace

std::unique_ptr<TlsStream> TlsStream::Open(int fd, const char* host) {
    SSL_CTX* context = SharedContext();
    if (!context) return nullptr;
    SSL* ssl = SSL_new(context);
    if (!ssl) return nullptr;
    std::unique_ptr<TlsStream> stream(new TlsStream(ssl));
    // The name is checked as an address when it is one, else as a host name (and sent as SNI).
    X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
    if (X509_VERIFY_PARAM_set1_ip_asc(param, host) != 1) {
        if (SSL_set1_host(ssl, host) != 1 || SSL_set_tlsext_host_name(ssl, host) != 1) return nullptr;
    }
    if (SSL_set_fd(ssl, fd) != 1) return nullptr;
    SSL_set_connect_state(ssl);
    return stream;
}

TlsStream::~TlsStream() { SSL_free(AsSsl(ssl_)); }

int64_t TlsStream::Settle(int result) {
    waiting_ = TlsWait::None;
    if (result > 0) return result;
    const int error = SSL_get_error(AsSsl(ssl_), result);
    // The error queue belongs to the thread, and a leftover entry would mislead SSL_get_error
    // after the next call.
    ERR_clear_error();
    if (error == SSL_ERROR_WANT_READ) waiting_ = TlsWait::Read;
    if (error == SSL_ERROR_WANT_WRITE) waiting_ = TlsWait::Write;
    return waiting_ == TlsWait::None ? -1 : 0;
}

int TlsStream::Handshake() {
    const int result = SSL_do_handshake(AsSsl(ssl_));
    if (result == 1) return 1;
    return int(Settle(result));
}

int64_t TlsStream::Read(void* bytes, size_t size) { return Settle(SSL_read(AsSsl(ssl_), bytes, int(size))); }

// After a 0, OpenSSL expects the retry to pass the same buffer and bytes again.
int64_t TlsStream::Write(const void* bytes, size_t size) { return Settle(SSL_write(AsSsl(ssl_), bytes, int(size))); }

}  // namespace platform
