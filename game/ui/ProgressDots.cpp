/*
 * Builds a row of dots from a template and fills them up to a current step. InitDots runs once,
 * from Begin or from the first step or reset, and the template is gone afterwards. The steps only
 * move the counter; UpdateDots then sets every dot from it and runs OnUpdate.
 */
#include "game/ui/ProgressDots.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Register.h"
#include "engine/ui/Image.h"

FL_REGISTER(ProgressDots)
FL_REGISTER(ProgressDots::Dot)

void ProgressDots::Dot::Init() {
    GetSceneObject()->SetActive(true);
    fl::Transform* t = GetTransform();
    // A copy without children, or whose first child has no image, keeps a null fill; colouring and
    // showing then skip the image while isEnable still changes.
    m_fillImage = t->ChildCount() > 0 ? t->GetChild(0)->GetSceneObject()->GetComponent<fl::Image>() : nullptr;
    DisableFillDot();
}

void ProgressDots::Dot::SetColor(const fl::Color& color) {
    if (fl::Image* fill = m_fillImage.Get()) fill->SetColor(color);
}

void ProgressDots::Dot::EnableFillDot() { ShowFill(true); }
void ProgressDots::Dot::DisableFillDot() { ShowFill(false); }

void ProgressDots::Dot::ShowFill(bool show) {
    isEnable = show;
    if (fl::Image* fill = m_fillImage.Get()) fill->SetEnabled(show);
}

ProgressDots::Dot* ProgressDots::GetDot(int index) const {
    // Null for an index outside the row, including any index before the dots are built.
    return index >= 0 && index < DotCount() ? m_listDots[static_cast<size_t>(index)].Get() : nullptr;
}

void ProgressDots::Begin() { InitDots(); }

void ProgressDots::InitDots() {
    if (m_Initialised) return;
    m_Initialised = true;
    m_goDotInstanciate = nullptr;
    for (fl::Transform* child : GetTransform()->Children())
        if (child->GetSceneObject()->Name() == "DotInstanciate") {
            m_goDotInstanciate = child->GetSceneObject();
            break;
        }
    m_listDots.clear();
    m_iCurrentDot = 0;
    m_bIsCompleted = false;

    const std::string where = "ProgressDots '" + GetSceneObject()->Name() + "'";
    fl::SceneObject* dotTemplate = m_goDotInstanciate.Get();
    if (!dotTemplate) {
        fl::Log::Error(where + " has no direct child \"DotInstanciate\"; it shows no dots", this);
        return;
    }
    int32_t count = numberDot;
    // A count outside 0..1000 becomes 0, so the row stays empty but the template is still
    // destroyed below.
    if (count < 0 || count > kMaxDots) {
        fl::Log::Error(where + ": numberDot is " + std::to_string(numberDot) + "; 0.." + std::to_string(kMaxDots) +
                           " are allowed, so it shows no dots",
                       this);
        count = 0;
    }
    // Checked once on the template, so a missing fill gives one error line instead of one for each
    // dot.
    if (count > 0 && (dotTemplate->GetTransform()->ChildCount() == 0 ||
                      !dotTemplate->GetTransform()->GetChild(0)->GetSceneObject()->GetComponent<fl::Image>()))
        fl::Log::Error(where + ": the first child of \"DotInstanciate\" has no image; the dots cannot show a fill", this);

    m_listDots.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        fl::SceneObject* copy = fl::Instantiate(dotTemplate, GetTransform());
        if (!copy) break;
        copy->SetName("dot_" + std::to_string(i));
        Dot* dot = copy->AddComponent<Dot>();
        // Init must come before SetColor, which needs the fill image that Init looks up.
        dot->Init();
        dot->SetColor(dotColor);
        m_listDots.emplace_back(dot);
    }
    fl::Destroy(dotTemplate);
}

void ProgressDots::NextStep() {
    // Steps taken before the first frame must not be wiped by the start-up that follows.
    InitDots();
    // Counts the dots really built, not numberDot, which can be larger after a failed set-up. With
    // no dots a step only runs OnUpdate.
    const int32_t count = static_cast<int32_t>(m_listDots.size());
    if (m_iCurrentDot < count) {
        ++m_iCurrentDot;
        if (m_iCurrentDot == count && !m_bIsCompleted) {
            OnComplete.Invoke();
            m_bIsCompleted = true;
        }
    }
    UpdateDots();
}

void ProgressDots::PreviousStep() {
    InitDots();
    // At 0 the counter stays put, yet OnUpdate still runs.
    if (m_iCurrentDot > 0) --m_iCurrentDot;
    UpdateDots();
}

void ProgressDots::Reset() {
    InitDots();
    m_iCurrentDot = 0;
    m_bIsCompleted = false;
    // Clears the dots directly, since UpdateDots would run OnUpdate.
    for (const auto& d : m_listDots)
        if (Dot* dot = d.Get()) dot->DisableFillDot();
}

void ProgressDots::UpdateDots() {
    for (size_t i = 0; i < m_listDots.size(); ++i) {
        Dot* dot = m_listDots[i].Get();
        if (!dot) continue;
        // With the current step at 2, the dots at indexes 0 and 1 are filled and index 2 onwards
        // is empty.
        if (static_cast<int32_t>(i + 1) <= m_iCurrentDot) dot->EnableFillDot();
        else dot->DisableFillDot();
    }
    OnUpdate.Invoke();
}
