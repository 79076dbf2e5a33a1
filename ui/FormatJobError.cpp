#include "ui/FormatJobError.h"

#include "res/strings/StringTable.h"
#include "ui/UiText.h"
#include "writer/job/ResultCodes.h"

QString FormatJobError(uint32_t result, int32_t errorDetail) {
    // The first row that matches wins: a missing file beats a formatting detail.
    if (result == kResultNotFound) return LoadText(strings::kMissingFileOrDamagedImage);
    if (errorDetail == kDetailPartitionFailure) return LoadText(strings::kFormatFailed);
    // Root rights refused at the password prompt, or a stick the user may not write.
    if (result == kResultAccessDenied) return LoadText(strings::kAccessDenied);
    if (result == kResultGeneral) return LoadText(strings::kUnknownError);
    return FromUtf8(strings::FormatString(strings::LoadString(strings::kErrorCode),
                                          {strings::HexCode(result)}));
}
