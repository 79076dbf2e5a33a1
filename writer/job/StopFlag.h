#pragma once
#include <atomic>
#include <cstdint>

// The job record's stop byte: the user-interface thread sets it while the job runs,
// so it is read atomically. A null flag never stops.
inline bool StopRequested(uint8_t* stopFlag) {
    return stopFlag && std::atomic_ref<uint8_t>(*stopFlag).load(std::memory_order_relaxed) != 0;
}
