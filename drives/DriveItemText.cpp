/*
 * Builds a drive's list line from its root, vendor, product and formatted size; the one-argument
 * form uses the calling thread's language.
 */
#include "drives/DriveItemText.h"

#include "drives/FormatByteSize.h"

cStringObj DriveItemText(const CRemovableDrive& drive, enUiLanguage language) {
    return drive.rootPath + " (" + drive.vendorId + " " + drive.productId + ") (" +
           FormatByteSize(drive.size, language) + ")";
}

cStringObj DriveItemText(const CRemovableDrive& drive) {
    return DriveItemText(drive, CurrentUiLanguage());
}
