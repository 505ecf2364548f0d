#pragma once
// One item of the shop: a background that the shop highlights, a question mark while locked and the
// item's picture once unlocked.
#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/Image.h"

class ShopItem : public fl::Behaviour {
    FL_OBJECT(ShopItem, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_BgImage", m_BgImage);
        v("m_QuestionMark", m_QuestionMark);
        v("m_ObjectUnlocked", m_ObjectUnlocked);
    }

    void Unlock();
    void ChangeColor(const fl::Color& i_Color);
    // Shown unlocked: the question mark hidden and the picture shown.
    bool IsUnlocked() const;

    // Editor data, open to set-up code.
    void SetImages(fl::Image* i_Bg, fl::Image* i_QuestionMark, fl::Image* i_Unlocked) {
        m_BgImage = i_Bg;
        m_QuestionMark = i_QuestionMark;
        m_ObjectUnlocked = i_Unlocked;
    }

private:
    fl::Ref<fl::Image> m_BgImage;
    fl::Ref<fl::Image> m_QuestionMark;
    fl::Ref<fl::Image> m_ObjectUnlocked;
};
