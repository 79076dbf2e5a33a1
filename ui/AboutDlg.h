#pragma once
#include <QDialog>

// The About box: the icon, the product line with its version, the maker's notice, OK.
class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);

    // String 101 as a caption: without its "..." and its "&".
    static QString CaptionFromMenuText(QString menuText);
};
