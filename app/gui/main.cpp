#include <QApplication>

// The desktop program. The dialog is not wired in yet: the program starts its
// application object and leaves at once.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quovane"));
    return 0;
}
