/*
 * Subscribes to the money event while enabled and rewrites the label from storage each time. The
 * event carries no amount here, so storage is the single source.
 */
#include "game/ui/MoneyText.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "game/core/GameManager.h"
#include "game/core/StorageManager.h"

FL_REGISTER(MoneyText)

std::string MoneyText::Format(float i_Value) {
    // Handled first because printf spells these values its own way, and the letter swap below
    // should meet only an exponent.
    if (std::isnan(i_Value)) return "NaN";
    if (std::isinf(i_Value)) return i_Value > 0 ? "Infinity" : "-Infinity";
    // %g keeps the process's decimal separator; the exponent is written as E+07, not e+07.
    char buffer[32];
    // Seven digits round larger amounts: 12345678 gives 1.234568e+07, then "1.234568E+07".
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(i_Value));
    std::string text(buffer);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

void MoneyText::OnEnabled() {
    GameManager::OnMoneyUpdate.Add(this, &MoneyText::UpdateMoney);
    // Shows the current amount at once instead of waiting for the next change.
    UpdateMoney();
}

void MoneyText::OnDisabled() { GameManager::OnMoneyUpdate.Remove(this, &MoneyText::UpdateMoney); }

void MoneyText::UpdateMoney() {
    if (!m_MoneyText) {
        fl::Log::Error("MoneyText '" + GetSceneObject()->Name() + "' has no m_MoneyText to show the money in", this);
        return;
    }
    StorageManager* storage = StorageManager::Instance();
    const float money = storage ? storage->PlayerMoney() : 0.0f;
    // Only a warning: the label still gets "NaN" or "Infinity".
    if (!std::isfinite(money))
        fl::Log::Warning("MoneyText '" + GetSceneObject()->Name() + "': the stored money is not a finite number", this);
    m_MoneyText->SetText(Format(money));
}
