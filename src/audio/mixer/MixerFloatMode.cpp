#include "audio/mixer/MixerFloatMode.h"

#include <cstdint>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

void Mixer_SetThreadFloatMode() {
#if defined(__SSE__) || defined(__x86_64__)
    // Flush-to-zero (bit 15) and denormals-are-zero (bit 6) of the SSE control register.
    _mm_setcsr(_mm_getcsr() | 0x8040u);
#elif defined(__aarch64__)
    // The flush-to-zero bit of the floating-point control register covers inputs and results.
    uint64_t control = 0;
    __asm__ __volatile__("mrs %0, fpcr" : "=r"(control));
    __asm__ __volatile__("msr fpcr, %0" : : "r"(control | (uint64_t(1) << 24)));
#endif
}
