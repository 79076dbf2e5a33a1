#include "ui/QuovaneApp.h"

#include <QLibraryInfo>
#include <QLocale>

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

namespace {

// The language of Qt's own texts for ours; none for English.
const char* QtLanguage(enUiLanguage language) {
    switch (language) {
        case enUiLanguage::kGerman:
            return "de";
        case enUiLanguage::kFrench:
            return "fr";
        case enUiLanguage::kRussian:
            return "ru";
        default:
            return nullptr;
    }
}

}  // namespace

bool CQuovaneApp::InitInstance() {
    const enUiLanguage language = SelectUiLanguage();
    // Qt's own texts (the buttons of the message boxes, the file dialog) speak the same
    // language when the system has Qt's translations; English otherwise.
    if (const char* code = QtLanguage(language);
        code &&
        m_qtTexts.load(QLocale(QLatin1String(code)), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(&m_qtTexts);
    CQuovaneDlg dialog;
    dialog.exec();
    return false;
}
