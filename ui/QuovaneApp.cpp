#include "ui/QuovaneApp.h"

#include "common/UiLanguage.h"
#include "res/strings/StringTable.h"
#include "ui/QuovaneDlg.h"
#include "ui/UiText.h"
#include "ui/VersionInfo.h"

CQuovaneApp::CQuovaneApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("quovane"));
    setApplicationVersion(QLatin1String(kProductVersion));
    // The dialog decides when the program ends, after its job: hiding its window
    // while a job rolls back must not end the program.
    setQuitOnLastWindowClosed(false);
}

bool CQuovaneApp::InitInstance() {
    SelectUiLanguage();
    CQuovaneDlg dialog;
    dialog.exec();
    return false;
}
