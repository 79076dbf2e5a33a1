#pragma once
// Where the disk writer looks for IsSafeName; the check is part of the engine's
// interface and lives in cIso9660.h.
#include "iso9660/cIso9660.h"
