// The AVX-512 level of the code-point shift, built on SIMDe for any x86-64 processor.

#include "avx512_emulated.hpp"

// Renames what the kernels' source uses; nothing included after it but that source.
#include "avx512_on_simde.hpp"

#include "shift/avx512/avx512_level.cpp"
