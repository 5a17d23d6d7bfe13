// A few worker threads made once and kept for the program's run, for the
// shaded display's painting in parallel. One thread (ROKURO_THREADS=1, a
// machine with one core, or the web page) means no workers at all: every
// task runs on the caller's thread, in order.
#pragma once

#include <functional>

// How many threads the painting uses: ROKURO_THREADS when it is a whole
// number from 1 to 64, otherwise the machine's cores (at most 64); always 1
// in the web page.
int paintingThreads();

class WorkerPool {
public:
    // threads - 1 workers; the caller of run() is the last thread.
    explicit WorkerPool(int threads);
    ~WorkerPool();

    // The program's pool of paintingThreads() threads, made at first use.
    static WorkerPool& shared();

    int threads() const { return threads_; }

    // Runs task(0) .. task(count - 1) across the threads, the caller's too,
    // and returns once all have finished. Each index runs exactly once; the
    // tasks must not throw.
    void run(int count, const std::function<void(int)>& task);

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

private:
    struct Shared;
    [[maybe_unused]] Shared* shared_;  // none in the web page
    int threads_;
};
