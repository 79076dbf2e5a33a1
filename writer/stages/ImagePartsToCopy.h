#pragma once
#include <span>
#include <vector>

#include "common/StringTypes.h"
#include "platform/CopyScratch.h"
#include "writer/job/cBrisoltDiskMgrImpl.h"

// The parts of an image file that the job's temporary copy needs: all of it but the
// data of the files that the table drops from the image without extracting them (the
// live system's file system image, most of "brisolt"), where nothing else of the image
// lies. The rebuild reads none of that data, and the copy leaves it out, which makes it
// about as small as the rebuilt image. Empty (meaning the whole file) when the file
// cannot be read as an image: the copy tool then finds that out for itself.
void ImagePartsToCopy(const cStringObj& imageFile,
                      std::span<const cBrisoltDiskMgrImpl::ActionRow> table,
                      std::vector<platform::sByteRange>& parts);
