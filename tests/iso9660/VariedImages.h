#pragma once
// Images made by xorriso and genisoimage with varied options from one varied source tree,
// shared by the reader and extraction tests.
#include <string>
#include <vector>

#include "IsoReadFixtures.h"

namespace isotest {

// Bytes of a length that differ from file to file.
std::string Pattern(size_t length, unsigned seed);

// Joliet and primary, long and non-Latin names, a directory of several sectors, a deep
// tree, files of 0, 2048 and 2049 bytes, names whose disc order is not the name order,
// and boot/boot.img for El Torito.
std::vector<tTreeEntry> VariedTree();

struct sImageRecipe {
    const char* name;
    std::vector<std::string> command;  // without -quiet, -o and the source
    enListForm form;
    bool bootInTree;  // El Torito image that is a file of the tree
    bool bootHidden;  // El Torito image outside the tree
    // Files that xorriso sizes wrongly: genisoimage gives empty files the boot catalog's
    // sector, and xorriso then reports the catalog's 2048 bytes for them.
    std::vector<std::string> xorrisoMisreads = {};
};

const std::vector<sImageRecipe>& ImageRecipes();

// The image of a recipe, made once per test run; empty when its tool is missing or failed.
const std::string& RecipeImage(const sImageRecipe& recipe);

// Images that Debian packages ship, with the hierarchy they are read from.
struct sShippedImage {
    const char* path;
    const char* package;
    enListForm form;
};
const std::vector<sShippedImage>& ShippedImages();

}  // namespace isotest
