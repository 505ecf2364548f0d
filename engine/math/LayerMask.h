#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace fl {

// A set of the 32 physics/render layers, one bit per layer. Layer names live in one project-wide table.
struct LayerMask {
    static constexpr int LayerCount = 32;

    uint32_t value = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(uint32_t bits) : value(bits) {}

    // Layers outside 0..31 are in no mask.
    constexpr bool Contains(int layer) const {
        return layer >= 0 && layer < LayerCount && (value & (1u << layer)) != 0;
    }
    // The mask holding just this layer; empty for layers outside 0..31.
    static constexpr LayerMask FromLayer(int layer) {
        return layer >= 0 && layer < LayerCount ? LayerMask{1u << layer} : LayerMask{};
    }

    static constexpr LayerMask Everything() { return {0xFFFFFFFFu}; }
    static constexpr LayerMask Nothing() { return {0u}; }

    // -1 when no layer has this name (the empty name included).
    static int NameToLayer(std::string_view name);
    // Empty for unnamed layers and layers outside 0..31.
    static std::string LayerToName(int layer);
    // Unknown names are skipped.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // False (and nothing changed) for layers outside 0..31.
    static bool SetLayerName(int layer, std::string_view name);
    // Restores the defaults: 0 "Default", 2 "Ignore Raycast", 5 "UI", the rest unnamed.
    static void ResetLayerNames();

    constexpr LayerMask& operator|=(LayerMask o) { value |= o.value; return *this; }
    constexpr LayerMask& operator&=(LayerMask o) { value &= o.value; return *this; }
    constexpr LayerMask operator~() const { return {~value}; }
    friend constexpr LayerMask operator|(LayerMask a, LayerMask b) { return {a.value | b.value}; }
    friend constexpr LayerMask operator&(LayerMask a, LayerMask b) { return {a.value & b.value}; }
    friend constexpr bool operator==(LayerMask a, LayerMask b) { return a.value == b.value; }
    friend constexpr bool operator!=(LayerMask a, LayerMask b) { return a.value != b.value; }
};

} // namespace fl
