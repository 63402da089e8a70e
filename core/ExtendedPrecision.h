#pragma once

namespace tavrin {

// Holds the x87 unit at 64-bit precision and round-to-nearest for its lifetime, then puts the
// caller's mode back. The number rules need both, and the caller's mode is not always that:
// Windows starts each thread made by CreateThread at 53 bits, and some drivers and DLLs lower it.
class ExtendedPrecision final {
public:
    ExtendedPrecision(const ExtendedPrecision&) = delete;
    ExtendedPrecision& operator=(const ExtendedPrecision&) = delete;

#if defined(__i386__) || defined(__x86_64__)
    ExtendedPrecision() {
        __asm__ volatile("fnstcw %0" : "=m"(m_saved));
        const unsigned short wanted = static_cast<unsigned short>((m_saved & ~kRoundingBits) | kPrecision64);
        if (wanted != m_saved)
            __asm__ volatile("fldcw %0" : : "m"(wanted) : "memory");
    }
    ~ExtendedPrecision() {
        unsigned short current = 0;
        __asm__ volatile("fnstcw %0" : "=m"(current));
        if (current != m_saved)
            __asm__ volatile("fldcw %0" : : "m"(m_saved) : "memory");
    }

private:
    static constexpr unsigned short kPrecision64 = 0x0300;
    static constexpr unsigned short kRoundingBits = 0x0c00;
    unsigned short m_saved = 0;
#else
    ExtendedPrecision() = default;
#endif
};

} // namespace tavrin
