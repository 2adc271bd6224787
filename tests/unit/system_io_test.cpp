// The platform layer's answers about the process, checked against the system itself.

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__linux__)
#include <sched.h>
#endif

#include "platform/system_io.hpp"

namespace zep {
namespace {

#if defined(__linux__)
// The processors counted are those the affinity mask allows, not all the machine has: held to one
// processor, as `taskset -c N` or a container's CPU set holds it, the process counts one.
TEST(AllowedProcessors, FollowTheAffinityMask) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(allowed_processors(), static_cast<unsigned>(CPU_COUNT(&allowed)));

    std::size_t first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned held = allowed_processors();
    ASSERT_EQ(sched_setaffinity(0, sizeof allowed, &allowed), 0);
    EXPECT_EQ(held, 1u);
}
#endif

}  // namespace
}  // namespace zep
