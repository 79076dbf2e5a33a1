/*
 * Draws a dialog rectangle that ignores the mouse, either filled with one colour or outlined in
 * it.
 */
#include "ui/StaticRect.h"

#include <QPainter>

cStaticRect::cStaticRect(QWidget* parent, enKind kind, QColor color)
    : QWidget(parent), m_kind(kind), m_color(color) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void cStaticRect::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_kind == enKind::kFilled) {
        painter.fillRect(rect(), m_color);
        return;
    }
    painter.setPen(m_color);
    painter.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel at the right and bottom so the pen's outline stays
    // inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
