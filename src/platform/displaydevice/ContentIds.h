#pragma once

#include "platform/displaydevice/DeviceTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

// Names for what a texture or buffer holds. Equal names mean equal contents: a name is a hash of
// the history that made the contents (a whole clear, then draws, each with everything it reads),
// or a fresh number for a write whose result is not followed (an upload, a copy, a map). Equal
// contents may still have different names; that only costs a redraw.
namespace platform {

// A name equal to none handed out or hashed before.
uint64_t Content_Fresh();
// The bytes themselves.
uint64_t Content_OfBytes(const void* bytes, size_t size);
// What a whole clear of a texture so described to `rgba` leaves.
uint64_t Content_OfClear(const float rgba[4], const D3D11_TEXTURE2D_DESC& desc);
// What a copy of all of a texture named `source` leaves in one so described.
uint64_t Content_OfCopy(uint64_t source, const D3D11_TEXTURE2D_DESC& desc);

// The inputs of one step, gathered as bytes; named with what was there before the step.
class ContentKey {
public:
    void Clear() { bytes_.clear(); }
    // Values without padding bytes only: padding would make equal inputs differ. Floats are taken
    // by their bits, so 0 and -0 differ, which costs a redraw at most.
    template <class... T>
    void Add(const T&... values) {
        (Append(values), ...);
    }
    uint64_t After(uint64_t before) const;

private:
    template <class T>
    void Append(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        // Inserted rather than resized and copied over: a resize would first zero the bytes.
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        bytes_.insert(bytes_.end(), bytes, bytes + sizeof value);
    }
    std::vector<uint8_t> bytes_;
};

}  // namespace platform
