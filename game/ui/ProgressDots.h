#pragma once
// A row of dots that fill one by one. The dot template is the direct child "DotInstanciate" (its
// first child's image is the fill); before the first frame it is copied `numberDot` times under the
// widget as "dot_0", "dot_1", ... and then destroyed.
#include <cstdint>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"

class ProgressDots : public fl::Behaviour {
    FL_OBJECT(ProgressDots, fl::Behaviour)
public:
    // Far more than a row can show; a number like this is a typing error in the editor.
    static constexpr int32_t kMaxDots = 1000;

    // One dot copy: its fill shows while the dot counts as filled.
    class Dot : public fl::Component {
        FL_OBJECT(ProgressDots::Dot, fl::Component)
    public:
        // Activates the copy, takes its first child's image as the fill and hides it.
        void Init();
        void SetColor(const fl::Color& color);
        void EnableFillDot();
        void DisableFillDot();

        fl::Image* FillImage() const { return m_fillImage.Get(); }
        bool isEnable = false;

    private:
        void ShowFill(bool show);
        fl::Ref<fl::Image> m_fillImage;
    };

    template <class V>
    void Fields(V& v) {
        v("OnUpdate", OnUpdate);
        v("OnComplete", OnComplete);
        v("numberDot", numberDot);
        v("dotColor", dotColor);
    }
    template <class M>
    static void Methods(M& m) {
        m("NextStep", &ProgressDots::NextStep);
        m("PreviousStep", &ProgressDots::PreviousStep);
        m("Reset", &ProgressDots::Reset);
    }

    // One more dot filled; filling the last one runs OnComplete once (until Reset), then OnUpdate.
    void NextStep();
    // One dot fewer; completion is not cleared.
    void PreviousStep();
    // Empties every dot and makes completion possible again; OnUpdate does not run.
    void Reset();

    int32_t CurrentDot() const { return m_iCurrentDot; }
    bool IsCompleted() const { return m_bIsCompleted; }
    int DotCount() const { return static_cast<int>(m_listDots.size()); }
    Dot* GetDot(int index) const;

    fl::CallbackList OnUpdate;
    fl::CallbackList OnComplete;
    int32_t numberDot = 0;
    fl::Color dotColor = fl::Color::White();

    void Begin() override;

private:
    void InitDots();
    void UpdateDots();

    fl::Ref<fl::SceneObject> m_goDotInstanciate;
    std::vector<fl::Ref<Dot>> m_listDots;
    int32_t m_iCurrentDot = 0;
    bool m_bIsCompleted = false;
    bool m_Initialised = false;
};
