#pragma once
// The four plane colours; a plane's colour names its entry in the colour table.
#include <cstdint>

enum class eColors : int32_t {
    Blue = 0,
    Red = 1,
    Green = 2,
    Yellow = 3,
};

inline const char* ColorName(eColors i_Color) {
    switch (i_Color) {
        case eColors::Blue: return "Blue";
        case eColors::Red: return "Red";
        case eColors::Green: return "Green";
        case eColors::Yellow: return "Yellow";
    }
    return "unknown colour";
}
