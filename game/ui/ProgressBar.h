#pragma once
// A slider that shows progress 0..1 (or 1..0 when reversed), with an optional number. Its parts are
// found by name: the fill image "FillBackground" and the number text "Units" among its descendants.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

class ProgressBar : public fl::Behaviour {
    FL_OBJECT(ProgressBar, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("OnUpdate", OnUpdate);
        v("OnComplete", OnComplete);
        v("isReverse", isReverse);
        v("mainColor", mainColor);
        v("displayUnits", displayUnits);
        v("percentMode", percentMode);
        v("unitsColor", unitsColor);
    }
    template <class M>
    static void Methods(M& m) {
        m("SetFillValue", &ProgressBar::SetFillValue);
    }

    float fillValue() const { return m_fFillValue; }
    // Clamped to 0..1, stored and shown. Past the end the bar completes once and keeps what it showed.
    void SetFillValue(float value);
    bool IsCompleted() const { return m_bIsCompleted; }

    fl::CallbackList OnUpdate;
    fl::CallbackList OnComplete;
    bool isReverse = false;
    fl::Color mainColor = fl::Color::White();
    bool displayUnits = false;
    bool percentMode = false;
    fl::Color unitsColor = fl::Color::White();

    void Wake() override;

private:
    void InitProgressBar();
    void UpdateProgressBar();

    fl::Ref<fl::Slider> m_slider;
    fl::Ref<fl::Image> m_iFillImage;
    fl::Ref<fl::Text> m_txtUnits;
    bool m_bIsCompleted = false;
    float m_fFillValue = 0;
    bool m_Initialised = false;
};
