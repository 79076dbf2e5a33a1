#include "ui/QuovaneApp.h"

// quovane: the desktop program. The application object runs the dialog to its end.
int main(int argc, char** argv) {
    CQuovaneApp app(argc, argv);
    app.InitInstance();
    return 0;
}
