#pragma once
#include <QString>
#include <cstdint>

// The message for a job that failed with result (not the cancel code), in the calling
// thread's language; errorDetail is what the writer left in the job's detail field.
QString FormatJobError(uint32_t result, int32_t errorDetail);
