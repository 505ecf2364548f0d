/*
 * Passes an open or close request to the listed panels whose kind matches, skipping empty slots.
 */
#include "game/ui/HudManager.h"

#include "engine/core/Register.h"
#include "game/core/GameManager.h"

FL_REGISTER(HudManager)

GameStates HudManager::GameState() const {
    GameManager* game = GameManager::Instance();
    // Without a game manager the state reads as Idle.
    return game ? game->GameState() : GameStates::Idle;
}

void HudManager::OpenScreen(eScreens i_Screen) {
    // Indexes: a panel's enable step may change the list.
    for (size_t i = 0; i < m_Screens.size(); ++i)
        if (HudBase* panel = m_Screens[i].Get(); panel && panel->Screen == i_Screen) panel->OpenScreen();
}

void HudManager::CloseScreen(eScreens i_Screen) {
    // The size is read again on each pass, so a list that changes while a panel closes stays
    // within bounds.
    for (size_t i = 0; i < m_Screens.size(); ++i)
        if (HudBase* panel = m_Screens[i].Get(); panel && panel->Screen == i_Screen) panel->CloseScreen();
}

void HudManager::OnDisabled() { Super::OnDisabled(); }
