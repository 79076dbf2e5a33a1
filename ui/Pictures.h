#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures by their resource ids. They are compiled into the program
// (see ui/CMakeLists.txt); the files and the script that drew them are in res/images.
namespace pictures {

enum enPictureId : int {
    kStickWithEmblem = 128,  // 96 x 96: the selected drive holds a finished stick
    kBusyIndicator = 140,    // 20 x 20, 8 frames: a drive search runs
    kAppIcon = 141,          // 32 x 32: the windows' icon
    kStick = 142,            // 96 x 96: the selected drive holds no finished stick yet
};

// The resource path of a picture; empty for an id that is not a picture.
QString ResourcePath(int id);

// The picture of a still image (128, 141, 142); null when it cannot be loaded.
QPixmap LoadBitmap(int id);

// The program's icon (141).
QIcon LoadAppIcon();

}  // namespace pictures
