#pragma once
// A random-unlock shop: an unlock costs 200 money, highlights random items for a while and then
// unlocks the one highlighted last.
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

    // Takes the price whatever the balance and starts a show; a second call during a show charges
    // again and runs a second show beside the first. Each payment unlocks one item.
    void RandomUnlock();

    bool IsAnimating() const { return !m_Shows.empty(); }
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

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    // One paid show whose item is not handed over yet.
    struct Show {
        int serial;
        fl::RoutineHandle routine;
    };

    fl::Routine ColorAnimation(int show);
    void UnlockItem();
    void HandOverStoppedShows();

    std::vector<fl::Ref<ShopItem>> images;
    float changeInterval = 1;
    float animationDuration = 10;
    fl::Color m_DefaultColor = fl::Color::White();
    fl::Color m_HighLightColor = fl::Color::White();
    int highlightedIndex = 0;
    std::vector<Show> m_Shows;
    int m_ShowSerial = 0;
};
