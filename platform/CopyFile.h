#pragma once
#include <cstdint>
#include <string>

namespace platform {

// Why the copy calls its progress callback: once before the first byte, then after
// every chunk that reached the destination.
enum class enCopyEvent { kStarted, kChunkDone };

// Returns false to cancel the copy.
using CopyProgressFn = bool (*)(void* context, enCopyEvent event, uint64_t total, uint64_t done);

// Copies a file's contents in chunks of several MiB. Without replace an existing
// destination gives kFileExists and is left alone; with replace a destination without
// write permission gives kAccessDenied. The data is pushed to the device as the copy
// goes and flushed at the end, so that progress follows the device rather than the
// page cache and a finished copy is on the device. A cancelled copy gives
// kRequestAborted; a cancelled or failed copy removes its partial destination.
// A destination that is a symbolic link is not followed: the copy fails.
// The destination gets the default permissions, not the source's, so that a
// read-only source does not make a read-only copy.
uint32_t CopyFile(const std::string& source, const std::string& destination, bool replace,
                  CopyProgressFn progress = nullptr, void* context = nullptr);

}  // namespace platform
