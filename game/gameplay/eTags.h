#pragma once
// Tags that tell the objects a plane meets apart. An object's tag text is the name of its value.
#include <cstdint>
#include <string_view>

enum class eTags : int32_t {
    Player = 0,
    Obstacle = 1,
    Finish = 2,
    Plane = 3,
    Coin = 4,
    Key = 5,
    StopPoint = 6,
};

constexpr std::string_view TagName(eTags i_Tag) {
    switch (i_Tag) {
        case eTags::Player: return "Player";
        case eTags::Obstacle: return "Obstacle";
        case eTags::Finish: return "Finish";
        case eTags::Plane: return "Plane";
        case eTags::Coin: return "Coin";
        case eTags::Key: return "Key";
        case eTags::StopPoint: return "StopPoint";
    }
    return {};
}
