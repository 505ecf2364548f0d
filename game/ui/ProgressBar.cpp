/*
 * Drives a slider and a number text from one stored value. Wake or the first SetFillValue,
 * whichever comes first, runs the start-up; after that each accepted value passes through
 * UpdateProgressBar, which either shows it and runs OnUpdate or completes the bar.
 */
#include "game/ui/ProgressBar.h"

#include "engine/core/ComponentSearch.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/ui/ProgressUnits.h"

FL_REGISTER(ProgressBar)

void ProgressBar::Wake() { InitProgressBar(); }

void ProgressBar::SetFillValue(float value) {
    // A value given before the bar woke must not be wiped by its start-up later.
    InitProgressBar();
    if (!ProgressUnits::Accept(value, GetTransform(), "ProgressBar")) return;
    m_fFillValue = value;
    UpdateProgressBar();
}

void ProgressBar::InitProgressBar() {
    if (m_Initialised) return;
    // Set before the work below, because OnUpdate runs inside it and a listener that calls
    // SetFillValue would start up again.
    m_Initialised = true;
    m_slider = GetComponent<fl::Slider>();
    if (!m_slider)
        fl::Log::Error("ProgressBar '" + GetSceneObject()->Name() + "' has no slider on its object; it goes on without it",
                       this);
    m_iFillImage = ProgressUnits::FindFill(GetTransform(), "ProgressBar");
    m_txtUnits = ProgressUnits::FindUnits(GetTransform(), "ProgressBar");
    ProgressUnits::Dress(m_iFillImage.Get(), m_txtUnits.Get(), mainColor, unitsColor, displayUnits);
    m_fFillValue = isReverse ? 1.0f : 0.0f;
    if (fl::Slider* slider = m_slider.Get()) slider->SetValue(m_fFillValue);
    // The start value is never the end value, so this shows the number and runs OnUpdate.
    UpdateProgressBar();
    m_bIsCompleted = false;
}

void ProgressBar::UpdateProgressBar() {
    const float v = m_fFillValue;
    const bool running = isReverse ? v > 0 : v < 1;
    if (running) {
        if (fl::Slider* slider = m_slider.Get()) slider->SetValue(v);
        ProgressUnits::Show(m_txtUnits.Get(), v, percentMode);
        OnUpdate.Invoke();
        return;
    }
    // Later lower values do not clear the flag: 1, 0.5, 1 runs OnComplete once.
    if (m_bIsCompleted) return;
    m_bIsCompleted = true;
    OnComplete.Invoke();
}
