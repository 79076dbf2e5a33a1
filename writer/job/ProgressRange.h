#pragma once
#include <cstdint>

#include "writer/job/iBrisoltDiskMgr.h"

// A slice of the job's progress that a copy reports in. Consecutive copies share one
// range: each moves the slice on before it starts (CopyWithProgress).
struct ProgressRange {
    iBrisoltDiskMgr::UIProxy* proxy = nullptr;
    uint32_t lower = 0;
    uint32_t upper = 0;
    uint8_t* stop = nullptr;
};
