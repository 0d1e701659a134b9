// One thread that runs the tasks handed to it one after another, in the order handed, while the caller goes on:
// the thumbnails' writer of the export window and of the command line.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <thread>

namespace imaging {

class InOrderThread {
public:
    // At most `most` tasks queued or running at once; Post waits while there are that many.
    explicit InOrderThread(std::size_t most = std::numeric_limits<std::size_t>::max()) : most_(most) {}
    ~InOrderThread() { Stop(); }
    InOrderThread(const InOrderThread&) = delete;
    InOrderThread& operator=(const InOrderThread&) = delete;

    // Queues `task`, which must not throw. The thread is started with the first task after a Stop or the start; a
    // thread that cannot be started throws std::system_error and leaves nothing queued.
    void Post(std::function<void()> task) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.size() + (running_ ? 1 : 0) < most_; });
        if (!thread_.joinable()) {
            stopping_ = false;
            thread_ = std::thread([this] { Run(); });
        }
        queue_.push_back(std::move(task));
        wake_.notify_one();
    }

    // Waits until every task posted so far has run.
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && !running_; });
    }

    // Runs whatever is still queued, then ends the thread and waits for it.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (thread_.joinable())
            thread_.join();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (queue_.empty())
                return;
            std::function<void()> task = std::move(queue_.front());
            queue_.pop_front();
            running_ = true;
            lock.unlock();
            task();
            task = nullptr; // what the task holds goes now, not with the next one
            lock.lock();
            running_ = false;
            done_.notify_all();
        }
    }

    const std::size_t most_;
    std::mutex mutex_;
    std::condition_variable wake_; // for the thread: a task was queued, or it is to stop
    std::condition_variable done_; // for the callers: a task has run
    std::deque<std::function<void()>> queue_;
    bool running_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace imaging
