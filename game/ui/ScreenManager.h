#pragma once
// Shows exactly the full-screen panels of the current game state: on every state change the others
// close at once and the matching ones open after the state's delay.
#include <vector>

#include "engine/core/Routine.h"
#include "game/core/GameStates.h"
#include "game/core/Singleton.h"
#include "game/gameplay/KeyCollecting.h"
#include "game/ui/ScreenBase.h"
#include "game/ui/ScreenDelay.h"

class ScreenManager : public Singleton<ScreenManager> {
    FL_OBJECT(ScreenManager, Singleton<ScreenManager>)
public:
    template <class V>
    void Fields(V& v) {
        v("m_ScreenDelays", m_ScreenDelays);
        v("m_Screens", m_Screens);
        v("KeyCoollecting", KeyCoollecting);
    }
    template <class M>
    static void Methods(M& m) {
        m("UpdateScreenStates", &ScreenManager::UpdateScreenStates);
        m("OpenScreen", &ScreenManager::OpenScreen);
        m("CloseScreen", &ScreenManager::CloseScreen);
    }

    void OnEnabled() override;
    void OnDisabled() override;

    // Screens of the current state open (after its delay), every other one closes now. Opens still
    // waiting from an earlier state are called off, so they cannot show a screen of a state that is over.
    void UpdateScreenStates();
    // Shows the screen after the delay of the current game state.
    void OpenScreen(ScreenBase* i_Screen);
    // The open routine, created but not started.
    fl::Routine OpenScreenCoroutine(float i_Delay, fl::Ref<ScreenBase> i_Screen);
    void CloseScreen(ScreenBase* i_Screen);

    // The open routine started last, while it waits; none once it has ended.
    fl::RoutineHandle Couroutine() const;

    // Points the planes' key pickups at this manager's key panel (done once at start-up).
    static void InstallKeyPanelCall();

    ScreenDelay m_ScreenDelays;
    std::vector<fl::Ref<ScreenBase>> m_Screens;
    fl::Ref<KeyCollecting> KeyCoollecting;

private:
    GameStates GameState() const;
    void StopWaitingOpens();

    fl::RoutineHandle m_Couroutine;
    // Every open routine still waiting, so a state change can call them off.
    std::vector<fl::RoutineHandle> m_OpenRoutines;
};
