#pragma once
// The block steps of the legacy codec's fast passes, for the instructions that this processor is
// sure to have: SSE2 on x86-64, plain C++ elsewhere. Both give the same results. token_scan.cpp and
// byte_survey.cpp reach them through this header alone, so that a build can put a file of its own
// by this name ahead of it on the include path: the tests of the portable steps on x86-64 do.

#if defined(__SSE2__) || defined(_M_X64)
#include "legacy/sse2_blocks.hpp"
#else
#include "legacy/portable_blocks.hpp"
#endif
