/*
 * Hands out numbered tasks to a fixed set of threads and blocks the caller until the batch is
 * finished. The caller publishes a batch, then draws indices from the same atomic counter as the
 * workers, so a slow task delays only the thread that has it. Batches must not overlap: a task
 * must not call run() on its own pool, nor may two threads call it at once, because the batch
 * fields are shared.
 */
#include "shading/worker_pool.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if !defined(__EMSCRIPTEN__)
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>
#endif

int paintingThreads() {
#if defined(__EMSCRIPTEN__)
    return 1;
#else
    constexpr int kMost = 64;
    if (const char* text = std::getenv("ROKURO_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(text, &end, 10);
        // Text such as "8x", "0" or "65" fails here and falls through to the core count.
        if (end != text && *end == '\0' && n >= 1 && n <= kMost) return static_cast<int>(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1.
    return std::clamp(static_cast<int>(cores), 1, kMost);
#endif
}

#if defined(__EMSCRIPTEN__)

struct WorkerPool::Shared {};

WorkerPool::WorkerPool(int) : shared_(nullptr), threads_(1) {}
WorkerPool::~WorkerPool() = default;

void WorkerPool::run(int count, const std::function<void(int)>& task) {
    for (int i = 0; i < count; ++i) task(i);
}

#else

// One batch of tasks at a time: the caller publishes it under the lock with a
// new generation, every thread takes indices from the counter until none is
// left, and the last to finish wakes the caller.
struct WorkerPool::Shared {
    std::mutex lock;
    std::condition_variable start, done;
    unsigned generation = 0;
    bool stopping = false;
    const std::function<void(int)>* task = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    // Counts workers, not tasks: one that found no index left must still check out, so none can
    // touch the task after run() returns.
    int busy = 0;  // workers still in the current batch
    std::vector<std::thread> workers;

    void take() {
        for (int i = next.fetch_add(1, std::memory_order_relaxed); i < count;
             i = next.fetch_add(1, std::memory_order_relaxed))
            (*task)(i);
    }

    void work() {
        unsigned seen = 0;
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(lock);
                // Comparing generations lets a worker that was not yet waiting at the notification
                // still join the batch.
                start.wait(hold, [&] { return stopping || generation != seen; });
                if (stopping) return;
                seen = generation;
            }
            take();
            std::lock_guard<std::mutex> hold(lock);
            if (--busy == 0) done.notify_one();
        }
    }
};

WorkerPool::WorkerPool(int threads) : shared_(new Shared), threads_(std::max(threads, 1)) {
    for (int i = 1; i < threads_; ++i) shared_->workers.emplace_back([s = shared_] { s->work(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> hold(shared_->lock);
        // Set under the lock, so that no worker can miss it between testing the condition and
        // going to sleep.
        shared_->stopping = true;
    }
    shared_->start.notify_all();
    for (std::thread& t : shared_->workers) t.join();
    delete shared_;
}

void WorkerPool::run(int count, const std::function<void(int)>& task) {
    Shared& s = *shared_;
    if (s.workers.empty() || count <= 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.task = &task;
        s.count = count;
        // Each thread's last draw overshoots: 3 tasks on 4 threads leave the counter at 7. Relaxed
        // order is enough, since the lock publishes the other fields.
        s.next.store(0, std::memory_order_relaxed);
        s.busy = static_cast<int>(s.workers.size());
        ++s.generation;
    }
    s.start.notify_all();
    s.take();
    std::unique_lock<std::mutex> hold(s.lock);
    // The caller running out of indices does not mean the workers have finished theirs.
    s.done.wait(hold, [&] { return s.busy == 0; });
    s.task = nullptr;
}

#endif

WorkerPool& WorkerPool::shared() {
    static WorkerPool pool(paintingThreads());
    return pool;
}
