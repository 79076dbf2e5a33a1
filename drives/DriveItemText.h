#pragma once
#include "common/StringTypes.h"
#include "common/UiLanguage.h"
#include "drives/RemovableDrive.h"

// The drive list's line for a drive: "ROOT (VENDOR PRODUCT) (SIZE)", the texts as the
// record holds them. It begins with the root path, so sorting the lines keeps the
// order of the records.
cStringObj DriveItemText(const CRemovableDrive& drive, enUiLanguage language);
cStringObj DriveItemText(const CRemovableDrive& drive);
