/*
 * Builds one source tree of awkward names, sizes and depths, plus five xorriso and genisoimage
 * recipes that turn it into images. RecipeImage makes each recipe's image on its first request and
 * keeps it, together with its temporary directory, for the rest of the run, so later tests reuse
 * the same file. Pattern gives contents fixed by length and seed, so a test can rebuild the
 * expected bytes instead of storing them. ShippedImages lists packaged images by system path, with
 * the hierarchy each one is read from.
 */
#include "VariedImages.h"

namespace isotest {

std::string Pattern(size_t length, unsigned seed) {
    std::string bytes(length, '\0');
    // The seed is scrambled first; the +1 keeps seed 0 from starting at zero. For seed 0, x is 1,
    // the first step gives 1103527590, and its top byte is 65.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1103515245u + 12345u;
        // Only the top 8 bits of each linear congruential step are kept, because its low bits
        // repeat with short periods.
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

std::vector<tTreeEntry> VariedTree() {
    // A trailing slash with empty content, as in empty-dir/, marks a directory.
    std::vector<tTreeEntry> entries = {
        {"empty.bin", ""},
        {"sector.bin", Pattern(2048, 1)},
        {"sector-and-one.bin", Pattern(2049, 2)},
        {std::string(90, 'l') + "-long-name.txt", "long"},
        {"\xD0\x94\xD0\xBE\xD0\xBA\xD1\x83\xD0\xBC\xD0\xB5\xD0\xBD\xD1\x82\xD1\x8B/"
         "\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82.txt",
         "report"},
        {"\xE6\x97\xA5\xE6\x9C\xAC/\xE3\x83\x95\xE3\x82\xA1\xE3\x82\xA4\xE3\x83\xAB.txt", "nihon"},
        {"help", "h"},
        {"help-a.txt", "ha"},
        {"help.txt", "ht"},
        {"READ_ME", "1"},
        {"README", "2"},
        {"boot/boot.img", Pattern(4096, 3)},
        {"empty-dir/", ""},
    };
    // Sizes run from 0 for file_000 to 2093 bytes for file_299, and each file gets its own seed;
    // the zero-padded number keeps text order equal to number order.
    for (int i = 0; i < 300; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/file_%03d.dat", i);
        entries.push_back({name, Pattern(static_cast<size_t>(i * 7), static_cast<unsigned>(i))});
    }
    std::string deep;
    // Builds d1/ through d12/, twelve levels deep; part holds at most "d12/" plus its terminator.
    for (int i = 1; i <= 12; ++i) {
        char part[8];
        std::snprintf(part, sizeof part, "d%d/", i);
        deep += part;
    }
    entries.push_back({deep + "deep.txt", "deep"});
    return entries;
}

const std::vector<sImageRecipe>& ImageRecipes() {
    static const std::vector<sImageRecipe> recipes = {
        {"xorriso-joliet.iso",
         {"xorriso", "-as", "mkisofs", "-J", "-joliet-long", "-b", "boot/boot.img", "-c",
          "boot/boot.cat", "-no-emul-boot", "-boot-load-size", "4"},
         enListForm::kJoliet,
         true,
         false},
        {"xorriso-primary.iso", {"xorriso", "-as", "mkisofs"}, enListForm::kPrimary, false, false},
        {"genisoimage-joliet.iso",
         {"genisoimage", "-J", "-joliet-long", "-b", "boot/boot.img", "-c", "boot/boot.cat",
          "-no-emul-boot", "-boot-load-size", "4"},
         enListForm::kJoliet,
         true,
         false,
         {"empty.bin"}},
        {"genisoimage-primary.iso", {"genisoimage", "-D"}, enListForm::kPrimary, false, false},
        {"genisoimage-hidden-boot.iso",
         {"genisoimage", "-J", "-joliet-long", "-b", "boot/boot.img", "-hide", "boot.img",
          "-hide-joliet", "boot.img", "-no-emul-boot", "-boot-load-size", "4"},
         enListForm::kJoliet,
         false,
         true,
         {"empty.bin"}},
    };
    return recipes;
}

const std::string& RecipeImage(const sImageRecipe& recipe) {
    static cTempDir dir;
    // Made once per name; a failure is stored as an empty string, so it is not retried. References
    // returned into the map stay valid, because std::map never moves its entries on insertion.
    static std::map<std::string, std::string> made;
    auto it = made.find(recipe.name);
    if (it == made.end()) {
        std::string image;
        // The first word of the command is the tool to run; without it the image is never
        // attempted.
        if (HaveTool(recipe.command[0]))
            image = MakeIso(dir, recipe.name, VariedTree(), recipe.command);
        it = made.emplace(recipe.name, image).first;
    }
    return it->second;
}

const std::vector<sShippedImage>& ShippedImages() {
    static const std::vector<sShippedImage> images = {
        {"/usr/lib/ipxe/ipxe.iso", "ipxe", enListForm::kJoliet},
        {"/usr/lib/grub-rescue/grub-rescue-cdrom.iso", "grub-rescue-pc", enListForm::kPrimary},
    };
    return images;
}

}  // namespace isotest
