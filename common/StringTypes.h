#pragma once
// The writer's string and array value types. Text and paths are UTF-8 throughout,
// so the string is the standard one; the names stay so that code reads as designed.
#include <string>
#include <vector>

using cStringObj = std::string;

template <typename T>
using cVector = std::vector<T>;
