#pragma once
#include <array>
#include <string_view>

#include "common/UiLanguage.h"

// The unit names of the size text (string ids 103 to 107): bytes, kB, MB, GB, TB.
using sSizeUnitNames = std::array<std::string_view, 5>;

const sSizeUnitNames& SizeUnitNames(enUiLanguage language);
