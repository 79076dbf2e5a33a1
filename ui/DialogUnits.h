#pragma once
#include <QFont>
#include <QRect>

// Dialog units: the positions and sizes of the dialog templates, measured in quarters of
// the dialog font's average character width across and eighths of its height down, so
// that a layout keeps its proportions in any font.
class cDialogUnits {
public:
    // The units of a font: the average width of the 52 letters A-Z and a-z, rounded, and
    // the font's height, as the dialog manager measures them.
    explicit cDialogUnits(const QFont& font);

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;

    int BaseWidth() const { return m_baseWidth; }
    int BaseHeight() const { return m_baseHeight; }

private:
    int m_baseWidth = 0;
    int m_baseHeight = 0;
};

// The dialog templates' font on this system, at the template's size: DejaVu Sans, the
// sans-serif font every Linux desktop has, or the desktop's own sans-serif font when it
// is missing.
QFont TemplateFont(int points);
