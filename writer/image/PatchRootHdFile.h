#pragma once
#include <cstdint>
#include <string>

#include "common/StringTypes.h"

// Replaces the first "root (hd0)" in text with "root (hd1)": the boot configuration
// then looks for the system on the second disk, which the stick is when it boots
// from the stick. The text is taken as bytes; a NUL byte is just another byte.
// False when the text holds no "root (hd0)".
bool ReplaceRootHd(std::string& text);

// Applies ReplaceRootHd to a small file in place. kResultBadPatchFile for an empty
// file, one above 1024 bytes or one read short; kResultRebuildFailed when the
// patched bytes could not all be written; kResultGeneral when it can't be opened.
uint32_t PatchRootHdFile(const cStringObj& path);
