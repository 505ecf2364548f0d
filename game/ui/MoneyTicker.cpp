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
    fl::Ref<MoneyTicker> self = this;
    const float duration = std::isfinite(Duration) && Duration > 0 ? Duration : 0.6f;
    // Whole steps while counting; the exact amount (which may have a fraction) at the end.
    m_Count = OrvaneTools::Interp(
        [self](float v) {
            if (MoneyTicker* t = self.Get(); t && t->m_Label) {
                t->m_Shown = v;
                t->m_Label->SetText(MoneyText::Format(std::round(v)));
            }
        },
        from, target, duration, 0, &Easing::EaseOutQuad, [self, target] {
            if (MoneyTicker* t = self.Get(); t && t->m_Label) {
                t->m_Shown = target;
                t->m_Label->SetText(MoneyText::Format(target));
            }
        });
    if (fl::Transform* icon = m_Icon.Get()) m_Bump = OrvaneTools::Bounce(icon, m_IconScale * 1.25f, m_IconScale, 0.08f, 0.16f);
}
