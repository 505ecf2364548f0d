#pragma once
// The kinds of HUD panels.
#include <cstdint>

enum class eScreens : int32_t {
    Shop = 0,
    Popup = 1,
};
