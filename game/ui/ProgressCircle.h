#pragma once
// A filled image that shows progress 0..1, with an optional number. Parts found by name among its
// descendants: the filled image "FillBackground" and the number text "Units". Once full it stays
// full for the rest of its life.
#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

class ProgressCircle : public fl::Behaviour {
    FL_OBJECT(ProgressCircle, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("OnUpdate", OnUpdate);
        v("OnComplete", OnComplete);
        v("mainColor", mainColor);
        v("displayUnits", displayUnits);
        v("percentMode", percentMode);
        v("unitsColor", unitsColor);
    }
    template <class M>
    static void Methods(M& m) {
        m("SetFillValue", &ProgressCircle::SetFillValue);
    }

    float fillValue() const { return m_fFillValue; }
    // Clamped to 0..1 and stored. While the circle is not full it shows the value; the value that
    // fills it is still shown, and the next one completes it once.
    void SetFillValue(float value);
    bool IsCompleted() const { return m_bIsCompleted; }

    fl::CallbackList OnUpdate;
    fl::CallbackList OnComplete;
    fl::Color mainColor = fl::Color::White();
    bool displayUnits = false;
    bool percentMode = false;
    fl::Color unitsColor = fl::Color::White();

    void Wake() override;
    void Begin() override;

private:
    void InitProgressCircle();
    void UpdateProgressCircle();

    fl::Ref<fl::Image> m_iFillImage;
    fl::Ref<fl::Text> m_txtUnits;
    bool m_bIsCompleted = false;
    float m_fFillValue = 0;
    bool m_Found = false;
    bool m_Initialised = false;
    float m_fShownFill = 0;  // what the circle shows when it has no image
};
