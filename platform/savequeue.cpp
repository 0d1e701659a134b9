// Pictures saved in turn: one writing thread writes the saves the program queued, strictly in the order queued,
// while the program's thread goes on with the next picture. The program's thread hears of a failed save only when
// it asks (DoEvents, FinishSavingPictures), so every handler still runs on that one thread.
#include "forms_p.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace forms {
namespace detail {
namespace {

// Each queued save holds its image (a full-size picture) until it is written; past this many the next save waits.
constexpr size_t kMostPending = 3;

class SaveQueue {
public:
    ~SaveQueue() { Stop(); }

    void Add(std::optional<PictureSave> save, Failure refused, std::function<void(const Failure&)> failed) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return waiting_.size() + (writing_ ? 1 : 0) < kMostPending; });
        // Started before the save is queued: a thread that cannot be started leaves nothing queued to wait for.
        if (!writer_.joinable()) {
            stopping_ = false;
            writer_ = std::thread([this] { Write(); });
        }
        waiting_.push_back(Job{std::move(save), std::move(refused), std::move(failed)});
        wake_.notify_one();
    }

    // Waits until every save queued so far is written or has failed.
    void Wait() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [this] { return waiting_.empty() && !writing_; });
    }

    // The callbacks of the saves that failed, one at a time in the order queued, each taken out before it runs.
    void Tell() {
        for (;;) {
            Job job;
            {
                std::lock_guard lock(mutex_);
                if (finished_.empty())
                    return;
                job = std::move(finished_.front());
                finished_.pop_front();
            }
            if (job.failure && job.failed)
                job.failed(job.failure);
        }
    }

    void Forget() {
        std::deque<Job> dropped;
        std::lock_guard lock(mutex_);
        dropped.swap(finished_);
    }

    // Writes whatever is still queued, then ends the writing thread and waits for it.
    void Stop() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        if (writer_.joinable())
            writer_.join();
    }

private:
    struct Job {
        std::optional<PictureSave> save; // none: `failure` was known when it was queued
        Failure failure;
        std::function<void(const Failure&)> failed;
    };

    void Write() {
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty())
                return;
            Job job = std::move(waiting_.front());
            waiting_.pop_front();
            writing_ = true;
            lock.unlock();
            if (job.save) {
                // Nothing may leave the thread: what the writer could not foresee (no memory) fails this save alone.
                try {
                    writePictureSave(*job.save, &job.failure);
                } catch (const std::exception& e) {
                    job.failure =
                        Failure{FailureKind::Internal, std::string("The thumbnail cannot be saved: ") + e.what() + "."};
                }
                // The image goes back at once, so its memory counts for no more than the saves still waiting.
                job.save.reset();
            }
            lock.lock();
            writing_ = false;
            // The callback is kept for the program's thread even after a save that went well: it is let go there.
            finished_.push_back(std::move(job));
            done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_; // for the writing thread: a save was queued, or it is to stop
    std::condition_variable done_; // for the program's thread: a save is done
    std::deque<Job> waiting_;
    bool writing_ = false;
    std::deque<Job> finished_;
    bool stopping_ = false;
    std::thread writer_;
};

SaveQueue& saveQueue() {
    static SaveQueue queue;
    return queue;
}

} // namespace

void queuePictureSave(std::optional<PictureSave> save, Failure refused, std::function<void(const Failure&)> failed) {
    saveQueue().Add(std::move(save), std::move(refused), std::move(failed));
}

void settlePictureSaves(bool tell) {
    SaveQueue& queue = saveQueue();
    queue.Wait();
    if (tell)
        queue.Tell();
    else
        queue.Forget();
}

void stopPictureSaves() {
    SaveQueue& queue = saveQueue();
    queue.Stop();
    queue.Forget();
}

} // namespace detail

void FinishSavingPictures() {
    detail::checkEnded();
    detail::settlePictureSaves(true);
}

} // namespace forms
