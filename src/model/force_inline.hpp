#pragma once
// For the small functions of the vector loops that must be inlined into them whatever the
// compiler's own count of their size says: a call there costs the loop its values in registers.

#if defined(__GNUC__)
#define ZEP_FORCE_INLINE [[gnu::always_inline]] inline
#elif defined(_MSC_VER)
#define ZEP_FORCE_INLINE __forceinline
#else
#define ZEP_FORCE_INLINE inline
#endif
