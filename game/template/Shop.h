#pragma once
// A random-unlock shop: an unlock costs 200 money, highlights random locked items for a while and
// then unlocks the one highlighted last.
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "game/template/ShopItem.h"

class Shop : public fl::Behaviour {
    FL_OBJECT(Shop, fl::Behaviour)
public:
    static constexpr int kUnlockPrice = 200;

    template <class V>
    void Fields(V& v) {
        v("images", images);
        v("changeInterval", changeInterval);
        v("animationDuration", animationDuration);
        v("m_DefaultColor", m_DefaultColor);
        v("m_HighLightColor", m_HighLightColor);
    }
    template <class M>
    static void Methods(M& m) {
        m("RandomUnlock", &Shop::RandomUnlock);
    }

    // Refused, with nothing charged, while an unlock runs, when every item is unlocked, or when the
    // money does not cover the price.
    void RandomUnlock();

    bool IsAnimating() const { return m_Animating; }
    int HighlightedIndex() const { return highlightedIndex; }

    // Editor data, open to set-up code.
    void SetItems(std::vector<fl::Ref<ShopItem>> i_Items) { images = std::move(i_Items); }
    void SetTiming(float i_ChangeInterval, float i_AnimationDuration) {
        changeInterval = i_ChangeInterval;
        animationDuration = i_AnimationDuration;
    }
    void SetColors(const fl::Color& i_Default, const fl::Color& i_Highlight) {
        m_DefaultColor = i_Default;
        m_HighLightColor = i_Highlight;
    }

    void OnDisabled() override;

private:
    fl::Routine ColorAnimation();
    void UnlockItem();
    int LockedCount() const;
    // A random locked item's index, or -1 when none is left.
    int DrawLocked() const;

    std::vector<fl::Ref<ShopItem>> images;
    float changeInterval = 1;
    float animationDuration = 10;
    fl::Color m_DefaultColor = fl::Color::White();
    fl::Color m_HighLightColor = fl::Color::White();
    int highlightedIndex = 0;
    bool m_Animating = false;
};
