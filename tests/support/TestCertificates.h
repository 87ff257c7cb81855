#pragma once

// PEM texts for the test HTTP server's TLS modes and for the clients that trust its authority.
namespace test_certificates {

extern const char* const kAuthority;
extern const char* const kServer;      // for 127.0.0.1, signed by the authority
extern const char* const kOtherHost;   // for another host name, signed by the authority
extern const char* const kSelfSigned;  // for 127.0.0.1, signed by itself
extern const char* const kServerKey;   // the key of all three

}  // namespace test_certificates
