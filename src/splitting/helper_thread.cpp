// Built only where there are threads.
#if ZEP_THREADS
#include "splitting/helper_thread.hpp"

#include <condition_variable>
#include <mutex>
#include <utility>

namespace zep {
namespace {

// The kept thread: started on the first loan, and never joined. It waits for its next job until the
// program ends, and the program's end ends it: waking it only to have it end costs the end of every
// run that used it a thread's exit, and more than that where system calls are dear. (Memcheck counts
// the thread-local block of a thread still alive at the end as possibly lost.)
class KeptThread {
public:
    // Starts `job` on the kept thread; false when it is lent out already.
    bool lend(const std::function<void()>& job) {
        {
            const std::lock_guard lock(mutex_);
            if (lent_) return false;
            if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
            lent_ = true;
            job_ = &job;
        }
        changed_.notify_all();
        return true;
    }

    // Waits for the job lent for to end, and takes the thread back.
    void take_back() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return job_ == nullptr; });
        lent_ = false;
    }

private:
    void serve() {
        std::unique_lock lock(mutex_);
        for (;;) {
            changed_.wait(lock, [&] { return job_ != nullptr; });
            const std::function<void()>* const job = job_;
            lock.unlock();
            (*job)();
            lock.lock();
            job_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void()>* job_ = nullptr;  // the job running or about to, if any
    bool lent_ = false;                           // from a loan until the job is taken back
    std::thread thread_;
};

KeptThread& kept_thread() {
    // Never destroyed (see above); reachable from here to the end.
    static KeptThread* const kept = new KeptThread;
    return *kept;
}

}  // namespace

HelperThread::HelperThread(std::function<void()> job) : job_(std::move(job)) {
    borrowed_ = kept_thread().lend(job_);
    if (!borrowed_) own_ = std::jthread(job_);
}

void HelperThread::join() {
    if (borrowed_) {
        kept_thread().take_back();
        borrowed_ = false;
    } else if (own_.joinable()) {
        own_.join();
    }
}

}  // namespace zep

#endif
