/*
 * Writes trace lines to standard error only while QUOVANE_TRACE is set and not empty. The variable
 * is read again on every call, so tracing follows any change to the environment during a run.
 */
#include "writer/job/Trace.h"

#include <cstdio>
#include <cstdlib>

namespace {
bool TraceOn() {
    const char* value = std::getenv("QUOVANE_TRACE");
    return value && *value;
}
}  // namespace

void Trace(std::string_view text) {
    if (TraceOn())
        std::fprintf(stderr, "trace: %.*s\n", static_cast<int>(text.size()), text.data());
}

// Codes print as eight hex digits, for example kResultGeneral as 0x80000040.
void Trace(std::string_view text, std::string_view detail, uint32_t code) {
    if (TraceOn())
        std::fprintf(stderr, "trace: %.*s %.*s 0x%08x\n", static_cast<int>(text.size()),
                     text.data(), static_cast<int>(detail.size()), detail.data(), code);
}

void Trace(std::string_view text, uint32_t code) {
    if (TraceOn())
        std::fprintf(stderr, "trace: %.*s 0x%08x\n", static_cast<int>(text.size()), text.data(),
                     code);
}
