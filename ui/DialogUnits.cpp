#include "ui/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace {

// units * base / divisor, rounded to the nearest pixel.
int Scale(int units, int base, int divisor) {
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

cDialogUnits::cDialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_baseWidth = (letters / 26 + 1) / 2;
    m_baseHeight = metrics.height();
}

int cDialogUnits::X(int units) const {
    return Scale(units, m_baseWidth, 4);
}

int cDialogUnits::Y(int units) const {
    return Scale(units, m_baseHeight, 8);
}

// Each edge is mapped on its own, as the dialog manager maps a rectangle, so that
// controls that meet in units meet in pixels too.
QRect cDialogUnits::Rect(int x, int y, int width, int height) const {
    const int left = X(x);
    const int top = Y(y);
    return QRect(left, top, X(x + width) - left, Y(y + height) - top);
}

QFont TemplateFont(int points) {
    QFont font(QStringLiteral("DejaVu Sans"), points);
    font.setStyleHint(QFont::SansSerif);
    return font;
}
