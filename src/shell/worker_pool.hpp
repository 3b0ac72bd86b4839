#pragma once
// A fixed set of threads taking tasks from one FIFO queue. With one thread it is the serial
// command thread: tasks run one at a time, in the order they were posted.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tavrel::shell {

class WorkerPool {
public:
    explicit WorkerPool(std::size_t threads);
    // Runs the tasks already queued, then joins. A task still blocked (a dialog waiting for
    // a GUI loop that has ended) would block this: the desktop shell ends the process
    // without destroying its pools.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Tasks must not throw; an escaping exception is swallowed so one task cannot end the pool.
    void post(std::function<void()> task);

private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::vector<std::jthread> threads_;
};

}  // namespace tavrel::shell
