/*
 * Wraps a QMovie in the label: Load checks the file and keeps the movie only on success, and Draw
 * plays it if it has several frames.
 */
#include "ui/PictureEx.h"

CPictureEx::CPictureEx(QWidget* parent) : QLabel(parent) {}

CPictureEx::~CPictureEx() {
    if (m_movie) m_movie->stop();
}

bool CPictureEx::Load(const QString& resourcePath) {
    auto movie = std::make_unique<QMovie>(resourcePath);
    // A failed load leaves any earlier movie in place; frame 0 supplies the size the label takes.
    if (!movie->isValid() || !movie->jumpToFrame(0)) return false;
    resize(movie->currentPixmap().size());
    m_movie = std::move(movie);
    setMovie(m_movie.get());
    return true;
}

void CPictureEx::Draw() {
    if (!m_movie) return;
    if (m_movie->frameCount() > 1) m_movie->start();
}
