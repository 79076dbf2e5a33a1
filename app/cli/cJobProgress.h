#pragma once
#include <cstdint>
#include <vector>

// What a terminal shows of a running write job, worked out from the percentages the job
// reports. Their plan is fixed: 3 once the stick is prepared; 5 to 7 while the image is
// copied to the temporary folder; 20 when the rebuild starts, then 7 to 15 while it
// runs; 20 to 35 while the rebuilt image and 35 to 95 while the chosen image are
// written to the stick; 97 before the boot loader; 100 at the end. Within a copy the
// percentage follows the bytes, so the image's size turns it into a speed.
class cJobProgress {
public:
    enum class enStage {
        kPreparing,
        kCopyingImage,
        kExtracting,
        kRebuilding,
        kWriting,
        kBootLoader,
        kDone
    };

    explicit cJobProgress(uint64_t imageBytes) : m_imageBytes(imageBytes) {}

    // One report of the job, made `seconds` after any fixed start.
    void Report(int32_t percent, double seconds);

    // The highest percentage so far: the bar never runs back while the rebuild reports
    // inside its lower slice.
    int32_t Percent() const { return m_percent; }
    enStage Stage() const { return m_stage; }
    // Bytes per second of the copy under way, or of the last one; 0 while unknown.
    double BytesPerSecond() const { return m_rate; }
    // Seconds the job still needs, or a negative value while that is unknown.
    double SecondsLeft() const;

    // "copying the image", "writing to the stick", ...
    static const char* StageText(enStage stage);

private:
    struct sSample {
        double seconds;
        double bytes;
    };

    void Enter(enStage stage);
    void Measure(double bytes, double seconds);

    uint64_t m_imageBytes = 0;
    int32_t m_percent = 0;
    int32_t m_last = 0;  // the last reported value, as it came
    enStage m_stage = enStage::kPreparing;
    bool m_rebuildReported = false;  // the rebuild reported inside its slice
    double m_rate = 0;
    std::vector<sSample> m_samples;  // of the copy under way
};
