/*
 * Follows the '/'-separated components of path from start, one FindChild per component.
 */
#include <cstring>

#include "iso9660/cIso9660.h"
#include "iso9660/tree/ChildLookup.h"

IsoNode* cIso9660::FindNode(IsoNode* start, const char* path, IsoNode** parentOut,
                            int32_t maxLength) {
    if (!start || !path) return nullptr;
    IsoNode* current = start;
    const size_t length = std::strlen(path);
    // A negative maxLength means nothing is walked and start is returned. With "a/b" and maxLength
    // 1, only "a" is looked up.
    const size_t limit = maxLength < 0 ? 0 : static_cast<size_t>(maxLength);
    size_t pos = 0;
    while (pos < length && pos < limit) {
        const char* slash = static_cast<const char*>(std::memchr(path + pos, '/', length - pos));
        const size_t end = slash ? static_cast<size_t>(slash - path) : length;
        IsoNode* child = FindChild(*current, std::string_view(path + pos, end - pos));
        if (!child) return nullptr;
        // Ends as the parent of the last node found, and stays untouched when no component is
        // walked.
        if (parentOut) *parentOut = current;
        current = child;
        pos = slash ? end + 1 : end;
    }
    return current;
}
