/*
 * Roots the image's tree at the Joliet volume's root record when there is one, else at the
 * primary's, reads every directory below it, and then places the boot image in the tree.
 */
#include "iso9660/cIso9660.h"
#include "iso9660/read/ReadDirectory.h"

void cIso9660::BuildTree(IsoImage& image) {
    const bool joliet = (image.Flags & IsoImage::hasJoliet) != 0;
    image.Root = joliet ? image.JolietVolume.RootRecord : image.PrimaryVolume.RootRecord;
    // The root starts as a copy of the volume's record, so its child fields are cleared before the
    // reader fills them.
    image.Root.Children = nullptr;
    image.Root.ChildCount = 0;
    image.Root.ChildCapacity = 0;
    // The root is a directory whatever its record's flags say; everything hangs below it.
    image.Root.Mode |= kIsoModeDirectory;

    image.ChildArena = new cChildArena;
    // The 64-bit product keeps the image length in bytes from overflowing.
    sTreeReader reader{.file = image.File,
                       .arena = *image.ChildArena,
                       .fileBytes = uint64_t{image.ImageSectors} * kIsoSectorSize,
                       .form = joliet ? enNameForm::kJoliet : enNameForm::kPrimary,
                       .clock = {},
                       .directoriesRead = {},
                       .ancestors = {},
                       .records = {},
                       .data = {}};
    ReadDirectoryTree(reader, image.Root, 0);

    // This runs after the tree is read because the boot image is looked up among its files.
    if (image.Flags & IsoImage::hasBootRecord) FindBootImage(image);
}
