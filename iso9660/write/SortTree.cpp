#include "iso9660/write/SortTree.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "iso9660/format/Utf8Units.h"

namespace iso9660 {

namespace {

// A name split at its first dot, in the units its hierarchy compares.
template <typename Text>
struct sSortKey {
    Text base, extension;
    std::string_view name;
    uint32_t index = 0;
};

template <typename Text>
bool KeyBefore(const sSortKey<Text>& a, const sSortKey<Text>& b) {
    // Both text types compare their units as unsigned values.
    if (int c = a.base.compare(b.base); c != 0) return c < 0;
    if (int c = a.extension.compare(b.extension); c != 0) return c < 0;
    // Different names can share a key ("a" and "a.") yet have identifiers of different
    // lengths. The Joliet tree is sorted once to be measured and again, from the primary
    // order, to be written; the two layouts must agree record for record, or the
    // directories outgrow their area and overwrite file data. So ties go by the name.
    return a.name < b.name;
}

std::string_view NameOf(const IsoNode& node) {
    return node.Name ? node.Name : "";
}

template <typename Text>
sSortKey<Text> MakeKey(Text text, std::string_view name, uint32_t index,
                       typename Text::value_type dot) {
    sSortKey<Text> key;
    key.name = name;
    const size_t at = text.find(dot);
    if (at == Text::npos) {
        key.base = std::move(text);
    } else {
        key.base = text.substr(0, at);
        key.extension = text.substr(at + 1);
    }
    key.index = index;
    return key;
}

template <typename Text>
void SortArray(IsoImage& image, IsoNode& dir, std::vector<sSortKey<Text>>& keys,
               std::vector<IsoNode>& scratch) {
    std::stable_sort(keys.begin(), keys.end(), KeyBefore<Text>);
    scratch.assign(dir.Children, dir.Children + dir.ChildCount);
    const std::less<const IsoNode*> before;
    IsoNode* boot = image.BootNode;
    const bool bootHere =
        boot && !before(boot, dir.Children) && before(boot, dir.Children + dir.ChildCount);
    const uint32_t bootIndex = bootHere ? static_cast<uint32_t>(boot - dir.Children) : 0;
    for (uint32_t i = 0; i < dir.ChildCount; ++i) {
        std::memcpy(static_cast<void*>(&dir.Children[i]),
                    static_cast<const void*>(&scratch[keys[i].index]), sizeof(IsoNode));
        if (bootHere && keys[i].index == bootIndex) image.BootNode = &dir.Children[i];
    }
}

void SortDirectory(IsoImage& image, IsoNode& dir, enHierarchy hierarchy,
                   std::vector<IsoNode>& scratch) {
    if (!dir.IsDirectory() || dir.ChildCount == 0 || !dir.Children) return;
    if (hierarchy == enHierarchy::kPrimary) {
        std::vector<sSortKey<std::string>> keys;
        keys.reserve(dir.ChildCount);
        for (uint32_t i = 0; i < dir.ChildCount; ++i)
            keys.push_back(
                MakeKey(MakePrimaryName(NameOf(dir.Children[i])), NameOf(dir.Children[i]), i, '.'));
        SortArray(image, dir, keys, scratch);
    } else {
        std::vector<sSortKey<std::u16string>> keys;
        keys.reserve(dir.ChildCount);
        for (uint32_t i = 0; i < dir.ChildCount; ++i)
            keys.push_back(
                MakeKey(Utf8ToUnits(NameOf(dir.Children[i])), NameOf(dir.Children[i]), i, u'.'));
        SortArray(image, dir, keys, scratch);
    }
    for (uint32_t i = 0; i < dir.ChildCount; ++i)
        SortDirectory(image, dir.Children[i], hierarchy, scratch);
}

}  // namespace

bool SortTree(IsoImage& image, enHierarchy hierarchy) {
    try {
        std::vector<IsoNode> scratch;
        SortDirectory(image, image.Root, hierarchy, scratch);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace iso9660
