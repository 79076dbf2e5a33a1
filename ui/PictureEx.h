#pragma once
#include <QLabel>
#include <QMovie>
#include <memory>

// An animated picture in a static control: Load() takes a GIF from the program's
// resources and sizes the control to it, Draw() starts the frames in turn with their
// own delays, looping, until the control goes away. Showing and hiding the control
// leaves the animation running.
class CPictureEx : public QLabel {
public:
    explicit CPictureEx(QWidget* parent);
    ~CPictureEx() override;

    // True when the picture is loaded.
    bool Load(const QString& resourcePath);
    // Starts a picture of several frames, shows a single frame as it is. Only after Load.
    void Draw();

    const QMovie* Movie() const { return m_movie.get(); }

private:
    std::unique_ptr<QMovie> m_movie;
};
