#pragma once
// For the tests of the legacy codec's portable block steps on a processor that has SSE2: found
// ahead of src/legacy/blocks.hpp on the include path (tests/CMakeLists.txt), so that token_scan.cpp
// and byte_survey.cpp, compiled unchanged, take the plain C++ steps.

#include "legacy/portable_blocks.hpp"
