// Pictures saved in turn: one writing thread writes the saves the program queued, strictly in the order queued,
// while the program's thread goes on with the next picture. The program's thread hears of a failed save only when
// it asks (DoEvents, FinishSavingPictures), so every handler still runs on that one thread.
#include "forms_p.h"
#include "inorderthread.h"

#include <deque>
#include <exception>
#include <mutex>

namespace forms {
namespace detail {
namespace {

// Each queued save holds its image (a full-size picture) until it is written; past this many the next save waits.
constexpr size_t kMostPending = 3;

class SaveQueue {
public:
    void Add(std::optional<PictureSave> save, Failure refused, std::function<void(const Failure&)> failed) {
        writer_.Post([this, job = Job{std::move(save), std::move(refused), std::move(failed)}]() mutable {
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
            // The callback is kept for the program's thread even after a save that went well: it is let go there.
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(job));
        });
    }

    // Waits until every save queued so far is written or has failed.
    void Wait() { writer_.Wait(); }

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
    void Stop() { writer_.Stop(); }

private:
    struct Job {
        std::optional<PictureSave> save; // none: `failure` was known when it was queued
        Failure failure;
        std::function<void(const Failure&)> failed;
    };

    std::mutex mutex_; // over finished_
    std::deque<Job> finished_;
    imaging::InOrderThread writer_{kMostPending}; // last, so that it ends first, while finished_ still exists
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
