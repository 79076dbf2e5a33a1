#pragma once
#include <cstdint>
#include <string_view>

// The writer's diagnostic trace points. They change nothing; with QUOVANE_TRACE set in
// the environment they print to the standard error stream.
void Trace(std::string_view text);
void Trace(std::string_view text, std::string_view detail, uint32_t code);
void Trace(std::string_view text, uint32_t code);
