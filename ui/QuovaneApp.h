#pragma once
#include <QApplication>
#include <QTranslator>

// The desktop program's application object: it chooses the user-interface language,
// runs the main dialog until it ends, and then lets the process end.
class CQuovaneApp : public QApplication {
public:
    CQuovaneApp(int& argc, char** argv);

    // Runs the program; false, so that no event loop of the application's own follows.
    bool InitInstance();

private:
    QTranslator m_qtTexts;
};
