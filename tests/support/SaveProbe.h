#pragma once
// A configuration object with one field of each kind a save has to carry, shared by the save tests
// and the save file fuzzer. It registers its types: include it in one source file per binary.
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Fields.h"
#include "engine/core/Register.h"
#include "engine/math/Vector3.h"
#include "game/core/GameStates.h"

namespace savetest {

struct Tuning {
    int Steps = 2;
    std::string Label = "tuning";
    template <class V>
    void Fields(V& v) {
        v("Steps", Steps);
        v("Label", Label);
    }
    bool operator==(const Tuning&) const = default;
};

class SaveProbe : public fl::Asset {
    FL_OBJECT(SaveProbe, fl::Asset)
public:
    template <class V>
    void Fields(V& v) {
        v("Count", Count);
        v("Speed", Speed);
        v("Flag", Flag);
        v("State", State);
        v("Offset", Offset);
        v("Numbers", Numbers);
        v("Tuning", Tuning);
        v("Text", Text);
    }
    int Count = 3;
    float Speed = 1.5f;
    bool Flag = true;
    GameStates State = GameStates::Idle;
    fl::Vector3 Offset{1, 2, 3};
    std::vector<int> Numbers{1, 2};
    savetest::Tuning Tuning;
    std::string Text = "hello";
};
FL_REGISTER(SaveProbe)

}  // namespace savetest
