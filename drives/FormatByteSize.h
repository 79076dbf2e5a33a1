#pragma once
#include <cstdint>

#include "common/StringTypes.h"
#include "common/UiLanguage.h"

// A byte count as display text, "7.5 GB": the largest unit (up to TB) that leaves a
// value of at least 1, a whole number when the fraction is below 0.1, else one
// decimal. The decimal point is always ".", whatever the locale.
cStringObj FormatByteSize(int64_t bytes, enUiLanguage language);

// The same in the calling thread's language.
cStringObj FormatByteSize(int64_t bytes);
