#pragma once
// What the files of the AVX-512 level are compiled for, said once for the folder: the intrinsics
// they use, ZEP_TARGET, which marks each of their functions for those instructions, and
// ZEP_AVX512_NAMESPACE, the namespace under zep that holds them. Only the functions so marked use
// AVX-512, so nothing shared with the rest of the program needs more than plain x86-64.
//
// Every file of the level reaches this through "shift/avx512/target.hpp" and through nothing else,
// so that a build can put a file of its own by that name ahead of it on the include path: the
// emulated build of the tests (tests/emulated/) runs the same source on SIMDe that way.

#include <immintrin.h>

#if defined(_MSC_VER) && !defined(__clang__)
#define ZEP_TARGET
#else
#define ZEP_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,avx2,bmi,bmi2,popcnt")))
#endif

#define ZEP_AVX512_NAMESPACE avx512
