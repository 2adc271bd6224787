// The platform layer's answers about the process, checked against the system itself.

#include <gtest/gtest.h>

#include <cstddef>

#if defined(__linux__)
#include <sched.h>
#endif
#if ZEP_THREADS
#include <thread>
#endif

#include "console/system_io.hpp"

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

// A thread kept on one processor runs there and says so, and gets its processors back whole. An
// empty set is refused and changes nothing.
TEST(ThreadProcessors, KeptOnOneAndGivenBack) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const ProcessorSet before = thread_processors();
    for (std::size_t k = 0; k < before.size() && k < CPU_SETSIZE; ++k) {
        ASSERT_EQ(before.test(k), CPU_ISSET(k, &allowed) != 0) << k;
    }
    std::size_t last = before.size() - 1;
    while (!before.test(last)) --last;
    const ProcessorSet one = ProcessorSet().set(last);

    ASSERT_TRUE(keep_thread_on(one));
    const ProcessorSet held = thread_processors();
    const int running_on = current_processor();
    ASSERT_TRUE(keep_thread_on(before));
    EXPECT_EQ(held, one);
    EXPECT_EQ(running_on, static_cast<int>(last));
    EXPECT_EQ(thread_processors(), before);

    EXPECT_FALSE(keep_thread_on(ProcessorSet()));
    EXPECT_EQ(thread_processors(), before);
}

#if ZEP_THREADS
// Keeping a thread on a processor keeps that thread alone; the rest of the process may still run
// where it could.
TEST(ThreadProcessors, KeepOnlyTheCallingThread) {
    const ProcessorSet before = thread_processors();
    std::size_t first = 0;
    while (!before.test(first)) ++first;
    bool kept = false;
    ProcessorSet seen_there;
    std::thread([&] {
        kept = keep_thread_on(ProcessorSet().set(first));
        seen_there = thread_processors();
    }).join();
    ASSERT_TRUE(kept);
    EXPECT_EQ(seen_there, ProcessorSet().set(first));
    EXPECT_EQ(thread_processors(), before);
}
#endif
#endif

}  // namespace
}  // namespace zep
