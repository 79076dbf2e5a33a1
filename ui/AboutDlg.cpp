#include "ui/AboutDlg.h"

#include <QLabel>
#include <QPushButton>

#include "res/strings/StringTable.h"
#include "ui/DialogUnits.h"
#include "ui/Pictures.h"
#include "ui/UiText.h"
#include "ui/VersionInfo.h"

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("aboutBox"));
    setFont(TemplateFont(8));
    // The units read font(), so setFont has to come before this line.
    const cDialogUnits units(font());
    setFixedSize(units.X(240), units.Y(55));

    auto* icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    const QPixmap picture = pictures::LoadBitmap(pictures::kAppIcon);
    icon->setPixmap(picture);
    // The icon keeps the picture's own pixel size; only its top-left corner is given in units.
    icon->setGeometry(QRect(QPoint(units.X(11), units.Y(17)), picture.size()));

    auto* product = new QLabel(this);
    product->setObjectName(QStringLiteral("productLine"));
    product->setGeometry(units.Rect(40, 10, 219, 8));
    product->setTextFormat(Qt::PlainText);
    product->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* notice = new QLabel(this);
    notice->setObjectName(QStringLiteral("noticeLine"));
    notice->setGeometry(units.Rect(40, 25, 188, 23));
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    notice->setWordWrap(true);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setGeometry(units.Rect(188, 7, 50, 16));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // The texts, as the box opens.
    setWindowTitle(CaptionFromMenuText(LoadText(strings::kAboutMenuItem)));
    QString version;
    GetVersionValue(QStringLiteral("ProductVersion"), version);
    product->setText(LoadText(strings::kProductName) + QLatin1Char(' ') + version);
    QString noticeText = LoadText(strings::kNotice);
    if (noticeText.isEmpty()) GetVersionValue(QStringLiteral("LegalCopyright"), noticeText);
    notice->setText(noticeText);
    ok->setFocus();
}

// Edits its own copy of the string and removes every "..." and every "&", so "&About..." becomes
// "About".
QString CAboutDlg::CaptionFromMenuText(QString menuText) {
    menuText.remove(QStringLiteral("..."));
    menuText.remove(QLatin1Char('&'));
    return menuText;
}
