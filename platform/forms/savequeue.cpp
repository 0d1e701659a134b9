// Pictures saved in turn: the saves the program queued are written while the program's thread goes on with the
// next picture, and each file takes its name strictly in the order queued. Two files are written at once, each
// under a temporary name, by two threads taking the saves in turn; one more thread gives them their names in order
// (one thread copying every thumbnail into the file system was the limit of a run on many cores). The program's
// thread hears of a failed save only when it asks (DoEvents, FinishSavingPictures), so every handler still runs on
// that one thread.
#include "forms_p.h"
#include "imaging.h"
#include "inorderthread.h"
#include "sentences.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>

namespace forms {
namespace detail {
namespace {

// Each queued save holds its image (a full-size picture) until it is written; past this many the next save waits.
constexpr size_t kMostPending = 3;
constexpr size_t kWrittenAtOnce = 2;

// What the writer could not foresee (no memory, no thread), as the failure of the save it stopped.
Failure CannotSave(const std::exception& e) {
    return Failure{FailureKind::Internal, texts::Fill(sentences::kNotSaved, {e.what()})};
}

// One save's file, written under its temporary name, for the thread that names the files.
class Written {
public:
    void Finish(imaging::PendingBmp pending, Failure failure) {
        std::lock_guard lock(mutex_);
        pending_ = std::move(pending);
        failure_ = std::move(failure);
        done_ = true;
        wake_.notify_all();
    }
    // Waits for the file, then gives it its name; the failure of either step.
    Failure Name() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return done_; });
        if (!failure_)
            pending_.Commit(&failure_);
        return failure_;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    imaging::PendingBmp pending_;
    Failure failure_;
};

class SaveQueue {
public:
    void Add(std::optional<PictureSave> save, Failure refused, std::function<void(const Failure&)> failed) {
        // From the first save of a run to its end, each destination folder is the one first opened by its path: a
        // folder swapped for a link meanwhile does not send the rest of the run elsewhere.
        if (!keepFolders_)
            keepFolders_.emplace();
        std::shared_ptr<Written> written;
        if (save)
            written = std::make_shared<Written>();
        // While the most saves allowed are pending, no more files are written: the program's thread waits for room
        // (painting its windows meanwhile), and the naming is queued first.
        WaitFor([this] { return pending_ < kMostPending; });
        {
            std::lock_guard lock(mutex_);
            ++pending_;
        }
        // A naming thread that cannot be started leaves nothing pending; the error goes to the caller.
        struct Unqueued {
            SaveQueue* queue;
            ~Unqueued() {
                if (!queue)
                    return;
                std::lock_guard lock(queue->mutex_);
                --queue->pending_;
            }
        } unqueued{this};
        namer_.Post([this, written, job = Job{std::move(refused), std::move(failed)}]() mutable {
            if (written) {
                try {
                    job.failure = written->Name();
                } catch (const std::exception& e) {
                    job.failure = CannotSave(e);
                }
            }
            // The callback is kept for the program's thread even after a save that went well: it is let go there.
            std::lock_guard lock(mutex_);
            finished_.push_back(std::move(job));
            --pending_;
            changed_.notify_all();
        });
        unqueued.queue = nullptr;
        if (!save)
            return;
        auto write = [written, save = std::move(*save)]() mutable {
            imaging::PendingBmp pending;
            Failure failure;
            // Nothing may leave the thread: what the writer could not foresee (no memory) fails this save alone.
            try {
                imaging::WriteBmp24(save.image, save.hostPath, save.dpiX, save.dpiY, &pending, &failure,
                                    save.shownFolder);
            } catch (const std::exception& e) {
                failure = CannotSave(e);
            }
            // The image goes back at once, so its memory counts for no more than the saves still waiting.
            save.image = QImage();
            written->Finish(std::move(pending), std::move(failure));
        };
        try {
            writers_[next_++ % kWrittenAtOnce].Post(std::move(write));
        } catch (const std::system_error& e) {
            // Already waited for in its turn: it fails there.
            written->Finish({}, CannotSave(e));
        }
    }

    // Waits until every save queued so far is written or has failed.
    void Wait() {
        WaitFor([this] { return pending_ == 0; });
        namer_.Wait();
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

    // Writes whatever is still queued, then ends the writing threads and waits for them.
    void Stop() {
        namer_.Stop();
        for (imaging::InOrderThread& w : writers_)
            w.Stop();
        keepFolders_.reset();
    }

private:
    // Waits until `ready` holds (asked under the lock); on the program's thread the windows paint meanwhile.
    template <class Ready> void WaitFor(Ready ready) {
        {
            std::lock_guard lock(mutex_);
            if (ready())
                return;
        }
        waitPainting([&] {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, ready);
        });
    }

    struct Job {
        Failure failure; // known when it was queued, or the save's own
        std::function<void(const Failure&)> failed;
    };

    std::mutex mutex_; // over finished_ and pending_
    std::condition_variable changed_;
    std::deque<Job> finished_;
    size_t pending_ = 0; // queued and not yet named
    size_t next_ = 0; // the writer of the next save
    std::optional<imaging::KeepFolders> keepFolders_; // only the program's thread sets and ends it
    std::array<imaging::InOrderThread, kWrittenAtOnce> writers_;
    // Last, so that it ends first, while the writers it waits for and finished_ still exist.
    imaging::InOrderThread namer_{kMostPending};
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
