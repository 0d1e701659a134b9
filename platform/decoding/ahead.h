// The rule that bounds the pictures asked of the pool ahead of their turn, shared by the export's look-ahead
// (platform/forms) and the command line's run (app/cli): one picture per worker may always be ahead, so that no
// worker waits for work (and a run of pictures each larger than the bound still goes on); beyond that, never more
// pixels than the bound. A picture's pixels are known once its sizer has chosen their size; until then it counts
// as much as the largest picture of the run so far, or as the whole bound before any size is known. A picture
// larger than every one before it can therefore take what is held past the bound by as much as it is larger.
// The bound is the caller's: each measured its own.
#pragma once

#include "pool.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>

namespace decoding {

class AheadBound {
public:
    // The export's bound of the pixels the pictures held ahead may take at once, on their way and ready together.
    // Each picture of a run of photos can take several megabytes at its canvas size; without a bound the helpers of
    // a many-core machine would fill the memory with thumbnails waiting for their turn. At 64 MB an export of photos
    // at 50 % on 15 cores took a quarter longer than without a bound; at 128 MB it is as fast, with less than two
    // thirds of the memory. The command line, which goes faster, has a bound of its own (app/cli/run.cpp).
    static constexpr qint64 kBytesAtMost = qint64(128) << 20;

    // One picture's pixels: their bytes once its sizer has chosen their size (0 for none), -1 before.
    using Bytes = std::shared_ptr<std::atomic<qint64>>;
    static Bytes Unknown();
    // Has the request's sizer note in `bytes` what the pixels it asks for take in the request's layout (set the
    // layout first); the noting runs on the pool's threads. A request with no sizer asks for no pixels: it counts 0.
    static void Count(Request& request, Bytes bytes);

    // `bytesAtMost` 0: kBytesAtMost.
    explicit AheadBound(qint64 bytesAtMost = 0) { SetBytesAtMost(bytesAtMost); }
    void SetBytesAtMost(qint64 bytesAtMost) { atMost_ = bytesAtMost > 0 ? bytesAtMost : kBytesAtMost; }
    qint64 BytesAtMost() const { return atMost_; }

    // What a picture held ahead counts for, given its bytes or -1 while they are not known; a size known is noted.
    qint64 Counted(qint64 known) {
        Note(known);
        return known >= 0 ? known : Next();
    }
    // What a picture asked of `pool` as `job` counts for: the pixels it came back with once done, until then the
    // bytes its sizer noted in `bytes` (see Counted above).
    qint64 Counted(Pool& pool, const std::shared_ptr<Job>& job, const Bytes& bytes);
    // Notes the bytes of a picture of the run (-1: not known), for what those not yet known count for.
    void Note(qint64 known) { largest_ = std::max(largest_, known); }
    // What the next picture asked for counts for: the largest so far, or the whole bound before any is known.
    qint64 Next() const { return largest_ > 0 ? largest_ : atMost_; }
    // Whether one more picture may be asked for while `ahead` pictures, counting `held` bytes in all, are held
    // ahead for `workers` workers.
    bool MayAskAnother(std::size_t ahead, std::size_t workers, qint64 held) const {
        return ahead < workers || held + Next() <= atMost_;
    }
    // A new run: no size known.
    void Forget() { largest_ = 0; }

private:
    qint64 atMost_ = kBytesAtMost;
    qint64 largest_ = 0;
};

} // namespace decoding
