#pragma once
#include <QColor>
#include <QWidget>

// A plain static rectangle of a dialog: a one-pixel frame, or a filled area. It takes
// no input, so that the controls drawn over it behave as if it were not there.
class cStaticRect : public QWidget {
public:
    enum class enKind { kFrame, kFilled };

    cStaticRect(QWidget* parent, enKind kind, QColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enKind m_kind;
    QColor m_color;
};
