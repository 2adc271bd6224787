#pragma once
// The thread that a large text's second half runs on. Starting a thread and ending it again can
// cost as much as checking several megabytes, and a long line wants a helper twice over, to check it
// while it is read and then to emit it; so one thread is kept for the whole run and lent to each job
// in turn. A job that comes while the kept thread is lent out gets a thread of its own.
// Only in builds with threads.

#include <functional>
#include <thread>

namespace zep {

class HelperThread {
public:
    // Runs `job` on another thread; throws std::system_error when no thread can be had.
    explicit HelperThread(std::function<void()> job);
    // Returns once the job has ended.
    ~HelperThread() { join(); }
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Waits for the job to end; does nothing the second time.
    void join();

private:
    std::function<void()> job_;
    bool borrowed_ = false;  // the kept thread runs the job, until join
    std::jthread own_;       // else this one
};

}  // namespace zep
