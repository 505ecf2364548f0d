#pragma once
// The root component of a HUD panel: its kind, and how it opens and closes.
#include "engine/core/Component.h"
#include "game/ui/eScreens.h"

class HudBase : public fl::Behaviour {
    FL_OBJECT(HudBase, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("Screen", Screen);
    }
    template <class M>
    static void Methods(M& m) {
        m("OpenScreen", &HudBase::OpenScreen);
        m("CloseScreen", &HudBase::CloseScreen);
    }

    // Activates the panel's scene object.
    virtual void OpenScreen();
    // Deactivates it.
    virtual void CloseScreen();

    eScreens Screen = eScreens::Shop;
};
