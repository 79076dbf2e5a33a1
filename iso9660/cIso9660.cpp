#include "iso9660/cIso9660.h"

int64_t ImageTime = 0;

cIso9660::~cIso9660() {
    CloseImage();
}

int cIso9660::ReportProgress(int) {
    return 0;
}
