#pragma once
// What the files of the AVX2 level are compiled for, said once for the folder: the intrinsics they
// use and ZEP_TARGET, which marks each of their functions for those instructions. Only the
// functions so marked use AVX2, so nothing shared with the rest of the program needs more than
// plain x86-64.

#include <immintrin.h>

#if defined(_MSC_VER) && !defined(__clang__)
#define ZEP_TARGET
#else
#define ZEP_TARGET __attribute__((target("avx2,popcnt")))
#endif
