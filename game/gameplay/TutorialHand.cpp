/*
 * Shows a hand that keeps sliding from a plane to its finish line until the player selects the
 * plane. Each Tick passes ShouldShow's answer to Show and counts m_UntilNext down to the next
 * drag. Show acts only on a change, stopping a running drag and resetting the countdown.
 */
#include "game/gameplay/TutorialHand.h"

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "game/core/GameManager.h"
#include "game/gameplay/RaycastLineDrawer.h"
#include "game/library/tween/CoroutineInstance.h"
#include "game/library/tween/Easing.h"
#include "game/library/tween/OrvaneTools.h"

FL_REGISTER(TutorialHand)

using OrvaneLibrary::Core::CoroutineInstance;
using OrvaneLibrary::Core::OrvaneTools;
using OrvaneLibrary::Core::EasingTools::Easing;

void TutorialHand::OnEnabled() {
    if (!m_Plane || !m_Hand) fl::Log::Warning("TutorialHand '" + GetSceneObject()->Name() + "' lacks its plane or its hand", this);
    m_Showing = true;  // so that the first Show(false) really hides
    Show(false);
}

void TutorialHand::OnDisabled() { Show(false); }

bool TutorialHand::ShouldShow() const {
    const RaycastLineDrawer* plane = m_Plane.Get();
    // These tests let StartDrag use the plane, the hand and the finish line without checking them.
    if (!plane || !m_Hand || !plane->FinishLineObject()) return false;
    const GameManager* game = GameManager::Instance();
    return game && game->GameState() == GameStates::Playing && !plane->IsLineDrawn && !plane->IsSelected();
}

void TutorialHand::Show(bool show) {
    if (show == m_Showing) return;
    m_Showing = show;
    if (m_Drag.IsRunning()) CoroutineInstance::StopOne(m_Drag);
    m_Drag = {};
    // Zero lets the Tick that shows the hand start a drag at once.
    m_UntilNext = 0;
    if (fl::Transform* hand = m_Hand.Get()) hand->GetSceneObject()->SetActive(show);
}

void TutorialHand::StartDrag() {
    const fl::Vector3 lift(0, m_Lift, 0);
    const fl::Vector3 from = m_Plane->GetTransform()->Position() + lift;
    const fl::Vector3 to = m_Plane->FinishLineObject()->GetTransform()->Position() + lift;
    m_Hand->SetPosition(from);
    m_Drag = OrvaneTools::Position(m_Hand.Get(), from, to, m_Duration, 0, std::nullopt, &Easing::EaseInOutSine);
    // Counted from the drag's start: duration 2 and pause 1 give a drag every 3 seconds.
    m_UntilNext = m_Duration + m_Pause;
}

void TutorialHand::Tick() {
    Show(ShouldShow());
    if (!m_Showing) return;
    m_UntilNext -= fl::Time::DeltaTime();
    if (m_UntilNext <= 0) StartDrag();
}
