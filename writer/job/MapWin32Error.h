#pragma once
#include <cstdint>

// Turns a Win32-style system error number, as the platform layer reports them, into
// one of the writer's result codes; numbers the table does not list give kResultGeneral.
uint32_t MapWin32Error(uint32_t systemError);
