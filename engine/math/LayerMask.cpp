/*
 * Keeps the layer names in one shared table, created on first use, and translates between names,
 * layer numbers and masks.
 */
#include "engine/math/LayerMask.h"

#include <array>

namespace fl {

namespace {

using NameTable = std::array<std::string, LayerMask::LayerCount>;

NameTable DefaultNames() {
    NameTable names;
    names[0] = "Default";
    names[2] = "Ignore Raycast";
    names[5] = "UI";
    return names;
}

NameTable& Names() {
    static NameTable names = DefaultNames();
    return names;
}

} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed layers hold empty strings, so without this check an empty name would match the first
    // of them, layer 1 by default.
    if (name.empty()) return -1;
    const NameTable& names = Names();
    for (int i = 0; i < LayerCount; ++i)
        if (names[i] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= LayerCount) return {};
    return Names()[layer];
}

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask mask;
    // An unknown name yields -1, which FromLayer turns into an empty mask.
    for (std::string_view name : names) mask |= FromLayer(NameToLayer(name));
    return mask;
}

bool LayerMask::SetLayerName(int layer, std::string_view name) {
    if (layer < 0 || layer >= LayerCount) return false;
    // Names are not checked for duplicates; NameToLayer returns the lowest match.
    Names()[layer] = std::string(name);
    return true;
}

void LayerMask::ResetLayerNames() { Names() = DefaultNames(); }

} // namespace fl
