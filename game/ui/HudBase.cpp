/*
 * Opens and closes a panel by switching its scene object's active state.
 */
#include "game/ui/HudBase.h"

#include "engine/core/Register.h"

FL_REGISTER(HudBase)

void HudBase::OpenScreen() { GetSceneObject()->SetActive(true); }

void HudBase::CloseScreen() { GetSceneObject()->SetActive(false); }
