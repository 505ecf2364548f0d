#pragma once
// The first level's teacher: a hand that drags from the plane to its finish line, again and again,
// while the level is played and the plane's path is not drawn. It hides while the player draws.
// The drag is a position tween of the in-house tween library.
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

class RaycastLineDrawer;

class TutorialHand : public fl::Behaviour {
    FL_OBJECT(TutorialHand, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Plane", m_Plane);
        v("m_Hand", m_Hand);
        v("m_Duration", m_Duration);
        v("m_Pause", m_Pause);
        v("m_Lift", m_Lift);
    }

    void OnEnabled() override;
    void OnDisabled() override;
    void Tick() override;

    bool IsShowing() const { return m_Showing; }

    fl::Ref<RaycastLineDrawer> m_Plane;
    // The moving picture; hidden whenever the hand is not showing.
    fl::Ref<fl::Transform> m_Hand;
    // Seconds of one drag, and of the rest before the next one.
    float m_Duration = 1.4f;
    float m_Pause = 0.6f;
    // Height above the plane, so that the hand is drawn over it.
    float m_Lift = 0.8f;

private:
    bool ShouldShow() const;
    void Show(bool show);
    void StartDrag();

    bool m_Showing = false;
    float m_UntilNext = 0;
    fl::RoutineHandle m_Drag;
};
