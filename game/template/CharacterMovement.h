#pragma once
// Steers a character with the named axes relative to a guide that runs along a path (see Minion),
// at a fixed speed whatever the stick's push, and keeps it within a lateral range of the guide.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class CharacterMovement : public fl::Behaviour {
    FL_OBJECT(CharacterMovement, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("pathMinionPlayer", pathMinionPlayer);
        v("joysticSensitivityX", joysticSensitivityX);
        v("joysticSensitivityZ", joysticSensitivityZ);
        v("limitXMin", limitXMin);
        v("limitXMax", limitXMax);
    }

    static constexpr std::string_view HORIZONTAL = "Horizontal";
    static constexpr std::string_view VERTICAL = "Vertical";

    fl::Ref<fl::Transform> pathMinionPlayer;
    float joysticSensitivityX = 5;
    float joysticSensitivityZ = 5;
    float limitXMin = 0;
    float limitXMax = 0;

    void Tick() override { MovePlayer(); }
    void MovePlayer();
    // Length of the last step; 0 after a step that was undone.
    float GetSpeedCharacter() const;

    const fl::Vector3& RelativePositionFromMinion() const { return m_v3RelativePositionFromMinion; }

private:
    fl::Vector3 m_v3RelativePositionFromMinion;
    fl::Vector3 m_v3LastCharacterPosition;
    bool m_WarnedNoGuide = false;
};
