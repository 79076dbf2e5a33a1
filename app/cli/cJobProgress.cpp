/*
 * Follows the write job's percent reports to tell which stage it is in, keep a shown percentage
 * that never goes back, and estimate the time left. Report is the only input: it moves a
 * forward-only state machine across the progressmarks thresholds and records the last raw percent.
 * While the image's bytes are moving, it converts percent into bytes for Measure. Measure keeps a
 * sliding window of time and byte samples from which m_rate is taken, and Enter empties that
 * window on each stage change. SecondsLeft and StageText only read this state.
 */
#include "app/cli/cJobProgress.h"

#include <algorithm>

#include "writer/job/ProgressMarks.h"

namespace {
// The speed is measured over the last few seconds, so that it follows the device
// rather than the page cache's first burst.
constexpr double kWindowSeconds = 3.0;
// A rate is taken only once the samples span at least a quarter second, so two reports close
// together cannot give a wild speed.
constexpr double kShortestMeasure = 0.25;
}  // namespace

void cJobProgress::Report(int32_t percent, double seconds) {
    using enum enStage;
    // A report at or above kDone ends every stage at once.
    if (percent >= progressmarks::kDone) {
        Enter(kDone);
    } else {
        switch (m_stage) {
            case kPreparing:
            case kCopyingImage:
                // Thresholds are checked from the highest down, so a first report past several
                // marks jumps straight to the latest stage: for example, kPreparing with a report
                // at kRebuildStart goes directly to kRebuilding.
                if (percent >= progressmarks::kRebuildStart)
                    Enter(kRebuilding);
                else if (percent >= progressmarks::kTempCopyEnd)
                    Enter(kExtracting);
                else if (percent >= progressmarks::kTempCopyStart)
                    Enter(kCopyingImage);
                break;
            case kExtracting:
                if (percent >= progressmarks::kRebuildStart) Enter(kRebuilding);
                break;
            // The kRebuildStart report that announced the rebuild does not count. Writing starts
            // either on a report above it, or on a return to exactly kRebuildStart after a lower
            // rebuild report has been seen.
            case kRebuilding:
                // The rebuild reports below the 20 that announced it; the copies to the
                // stick start again from 20.
                if (percent < progressmarks::kRebuildStart)
                    m_rebuildReported = true;
                else if (percent > progressmarks::kRebuildStart || m_rebuildReported)
                    Enter(kWriting);
                break;
            case kWriting:
                if (percent >= progressmarks::kLiveMarkerRenamed) Enter(kBootLoader);
                break;
            case kBootLoader:
            case kDone:
                break;
        }
    }
    m_last = percent;
    // m_percent only grows and is capped at kDone, so the shown figure never drops while the
    // rebuild reports lower numbers.
    m_percent = std::max(m_percent, std::min(percent, progressmarks::kDone));

    const auto image = static_cast<double>(m_imageBytes);
    // Percent is turned into bytes by mapping the phase's span onto the image size. Halfway
    // between kTempCopyStart and kTempCopyEnd of an 800 MB image counts as 400 MB copied, and
    // writing does the same between kRebuiltImageEnd and kChosenImageEnd.
    if (m_stage == kCopyingImage)
        Measure(image * (percent - progressmarks::kTempCopyStart) /
                    (progressmarks::kTempCopyEnd - progressmarks::kTempCopyStart),
                seconds);
    else if (m_stage == kWriting && percent >= progressmarks::kRebuiltImageEnd)
        Measure(image * (percent - progressmarks::kRebuiltImageEnd) /
                    (progressmarks::kChosenImageEnd - progressmarks::kRebuiltImageEnd),
                seconds);
}

void cJobProgress::Enter(enStage stage) {
    if (stage == m_stage) return;
    m_stage = stage;
    m_samples.clear();
}

void cJobProgress::Measure(double bytes, double seconds) {
    // A byte count lower than the last sample means a new pass has started, so the old samples are
    // dropped.
    if (!m_samples.empty() && bytes < m_samples.back().bytes) m_samples.clear();
    m_samples.push_back({seconds, bytes});
    // The oldest sample goes while the second-oldest is still 3 s or more behind, and two always
    // stay. Samples at 0, 1 and 4 s lose the one at 0 and keep [1, 4].
    while (m_samples.size() > 2 && seconds - m_samples[1].seconds >= kWindowSeconds)
        m_samples.erase(m_samples.begin());
    const sSample& first = m_samples.front();
    const double elapsed = seconds - first.seconds;
    if (elapsed >= kShortestMeasure && bytes > first.bytes)
        m_rate = (bytes - first.bytes) / elapsed;
}

double cJobProgress::SecondsLeft() const {
    using enum enStage;
    // -1 means there is no estimate yet, which holds until the first rate is measured.
    if (m_rate <= 0) return -1;
    const auto image = static_cast<double>(m_imageBytes);
    // The chosen image is written to the stick whole; the rest of the job's work is
    // small beside it.
    switch (m_stage) {
        case kPreparing:
            // Before the copy begins, the whole image is still to pass twice: once into the
            // temporary copy and once onto the stick.
            return 2 * image / m_rate;
        case kCopyingImage:
            // The rest of the temporary copy plus one whole image for the stick. Halfway through
            // the copy of an 800 MB image at 40 MB/s, this gives (400 + 800) / 40 = 30 s.
            return (image * (progressmarks::kTempCopyEnd - m_last) /
                        (progressmarks::kTempCopyEnd - progressmarks::kTempCopyStart) +
                    image) /
                   m_rate;
        case kExtracting:
        case kRebuilding:
            return image / m_rate;
        case kWriting:
            if (m_last < progressmarks::kRebuiltImageEnd) return image / m_rate;
            // m_last is capped at kChosenImageEnd, so the remaining share never goes negative.
            return image *
                   (progressmarks::kChosenImageEnd -
                    std::min(m_last, progressmarks::kChosenImageEnd)) /
                   (progressmarks::kChosenImageEnd - progressmarks::kRebuiltImageEnd) / m_rate;
        case kBootLoader:
        case kDone:
            return -1;
    }
    return -1;
}

const char* cJobProgress::StageText(enStage stage) {
    switch (stage) {
        case enStage::kPreparing:
            return "preparing the stick";
        case enStage::kCopyingImage:
            return "copying the image";
        case enStage::kExtracting:
            return "extracting";
        case enStage::kRebuilding:
            return "rebuilding";
        case enStage::kWriting:
            return "writing to the stick";
        case enStage::kBootLoader:
            return "boot loader";
        case enStage::kDone:
            return "done";
    }
    // A value outside the enum gives an empty text.
    return "";
}
