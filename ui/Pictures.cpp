/*
 * Maps picture ids to resource paths, and loads the still pictures from those paths as pixmaps or
 * as the application icon.
 */
#include "ui/Pictures.h"

namespace pictures {

QString ResourcePath(int id) {
    switch (id) {
        case kStickWithEmblem:
            return QStringLiteral(":/images/stick-emblem.png");
        case kBusyIndicator:
            return QStringLiteral(":/images/busy.gif");
        case kAppIcon:
            return QStringLiteral(":/images/quovane.png");
        case kStick:
            return QStringLiteral(":/images/stick.png");
        default:
            return QString();
    }
}

QPixmap LoadBitmap(int id) {
    const QString path = ResourcePath(id);
    // The busy indicator has several frames and is refused like an unknown id: both give a null
    // pixmap.
    if (path.isEmpty() || id == kBusyIndicator) return QPixmap();
    return QPixmap(path);
}

QIcon LoadAppIcon() {
    // A null pixmap here yields a null icon.
    return QIcon(LoadBitmap(kAppIcon));
}

}  // namespace pictures
