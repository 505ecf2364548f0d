/*
 * Shows a value as the fill of an image and decides completion by what is already shown, not by
 * the incoming value. Start-up runs once, from Begin or from an earlier SetFillValue, and finds
 * the parts through Wake if that has not happened yet.
 */
#include "game/ui/ProgressCircle.h"

#include "engine/core/Register.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ui/ProgressUnits.h"

FL_REGISTER(ProgressCircle)

void ProgressCircle::Wake() {
    if (m_Found) return;
    m_Found = true;
    m_iFillImage = ProgressUnits::FindFill(GetTransform(), "ProgressCircle");
    m_txtUnits = ProgressUnits::FindUnits(GetTransform(), "ProgressCircle");
}

void ProgressCircle::Begin() { InitProgressCircle(); }

void ProgressCircle::SetFillValue(float value) {
    // A value given before the first frame must neither meet the image's editor fill nor be wiped
    // by the start-up that follows: start up now.
    InitProgressCircle();
    if (!ProgressUnits::Accept(value, GetTransform(), "ProgressCircle")) return;
    m_fFillValue = value;
    UpdateProgressCircle();
}

void ProgressCircle::InitProgressCircle() {
    if (m_Initialised) return;
    m_Initialised = true;
    Wake();
    ProgressUnits::Dress(m_iFillImage.Get(), m_txtUnits.Get(), mainColor, unitsColor, displayUnits);
    // UpdateProgressCircle reads this fill back, so an image left full in the editor would count
    // as finished.
    if (fl::Image* fill = m_iFillImage.Get()) fill->SetFillAmount(0);
    m_fShownFill = 0;
    m_fFillValue = 0;
    UpdateProgressCircle();
    m_bIsCompleted = false;
}

void ProgressCircle::UpdateProgressCircle() {
    fl::Image* fill = m_iFillImage.Get();
    // Read before writing: after 0.4 and 1, a third value of 0.3 meets a shown 1, so it is stored
    // but not drawn, and OnComplete runs.
    const float shown = fill ? fill->FillAmount() : m_fShownFill;
    if (shown < 1) {
        if (fill) fill->SetFillAmount(m_fFillValue);
        m_fShownFill = m_fFillValue;
        ProgressUnits::Show(m_txtUnits.Get(), m_fFillValue, percentMode);
        OnUpdate.Invoke();
        return;
    }
    if (m_bIsCompleted) return;
    m_bIsCompleted = true;
    OnComplete.Invoke();
}
