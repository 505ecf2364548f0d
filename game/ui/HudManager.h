#pragma once
// Opens and closes HUD panels by kind, on request (UI controls are wired to it).
#include <vector>

#include "game/core/GameStates.h"
#include "game/core/Singleton.h"
#include "game/ui/HudBase.h"
#include "game/ui/eScreens.h"

class HudManager : public Singleton<HudManager> {
    FL_OBJECT(HudManager, Singleton<HudManager>)
public:
    template <class V>
    void Fields(V& v) {
        v("m_Screens", m_Screens);
    }
    template <class M>
    static void Methods(M& m) {
        m("OpenScreen", &HudManager::OpenScreen);
        m("CloseScreen", &HudManager::CloseScreen);
    }

    // Every panel of that kind, in array order.
    void OpenScreen(eScreens i_Screen);
    void CloseScreen(eScreens i_Screen);

    void OnDisabled() override;

    std::vector<fl::Ref<HudBase>> m_Screens;

private:
    GameStates GameState() const;
};
