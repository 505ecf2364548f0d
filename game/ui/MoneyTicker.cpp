#include "game/ui/MoneyTicker.h"

#include <cmath>

#include "engine/core/Register.h"
#include "engine/core/Routine.h"
#include "game/core/GameManager.h"
#include "game/core/StorageManager.h"
#include "game/library/tween/CoroutineInstance.h"
#include "game/library/tween/Easing.h"
#include "game/library/tween/OrvaneTools.h"
#include "game/ui/MoneyText.h"

FL_REGISTER(MoneyTicker)

using OrvaneLibrary::Core::OrvaneTools;
using OrvaneLibrary::Core::EasingTools::Easing;

namespace {
float StoredMoney() {
    StorageManager* storage = StorageManager::Instance();
    return storage ? storage->PlayerMoney() : 0.0f;
}
}  // namespace

// What the label shows when it appears is the stored amount: only changes seen while shown tick.
void MoneyTicker::Wake() {
    if (fl::Transform* icon = m_Icon.Get()) m_IconScale = icon->LocalScale();
}

void MoneyTicker::OnEnabled() {
    m_Shown = StoredMoney();
    GameManager::OnMoneyUpdate.Add(this, &MoneyTicker::MoneyChanged);
}

void MoneyTicker::OnDestroyed() {
    if (m_Count.IsRunning()) OrvaneLibrary::Core::CoroutineInstance::StopOne(m_Count);
}

void MoneyTicker::OnDisabled() { GameManager::OnMoneyUpdate.Remove(this, &MoneyTicker::MoneyChanged); }

void MoneyTicker::MoneyChanged() {
    const float target = StoredMoney();
    const float from = m_Shown;
    if (!std::isfinite(target) || !std::isfinite(from) || target == from || !m_Label) {
        m_Shown = target;
        return;
    }
    // A coin taken while counting: the count goes on from where it is to the new amount.
    if (m_Count.IsRunning()) OrvaneLibrary::Core::CoroutineInstance::StopOne(m_Count);
    if (m_Bump.IsRunning()) OrvaneLibrary::Core::CoroutineInstance::StopOne(m_Bump);
    const float duration = std::isfinite(Duration) && Duration > 0 ? Duration : 0.6f;
    // Whole steps while counting; the exact amount (which may have a fraction) at the end. The
    // callbacks hold the ticker itself, small enough to stay off the heap: the count is stopped
    // when the ticker goes (OnDestroyed), so they never outlive it.
    m_Count = OrvaneTools::Interp(
        [this](float v) {
            if (fl::RichTextLabel* label = m_Label.Get()) {
                m_Shown = v;
                label->SetText(MoneyText::Format(std::round(v)));
            }
        },
        from, target, duration, 0, &Easing::EaseOutQuad, [this, target] {
            if (fl::RichTextLabel* label = m_Label.Get()) {
                m_Shown = target;
                label->SetText(MoneyText::Format(target));
            }
        });
    if (fl::Transform* icon = m_Icon.Get()) m_Bump = OrvaneTools::Bounce(icon, m_IconScale * 1.25f, m_IconScale, 0.08f, 0.16f);
}
