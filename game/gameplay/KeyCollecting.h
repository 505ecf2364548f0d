#pragma once
// The key panel of the in-play screen: one slot per key of the current level, marked in order as
// the planes fly through keys. The slots are made anew when it is enabled and after every level load;
// closing the panel leaves them (hidden) until then.
#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"


class KeyCollecting : public fl::Behaviour {
    FL_OBJECT(KeyCollecting, fl::Behaviour)
public:
    template <class V>
    void Fields(V& v) {
        v("m_CollectedKeys", m_CollectedKeys);
        v("m_KeyPrefab", m_KeyPrefab);
        v("m_KeysImages", m_KeysImages);
        v("m_CollectedSprite", m_CollectedSprite);
    }
    template <class M>
    static void Methods(M& m) {
        m("CollectKey", &KeyCollecting::CollectKey);
    }

    void OnEnabled() override;
    void OnDisabled() override;

    void InitKeys();
    // Marks the next slot (if one is left) and counts the key.
    void CollectKey();

    int CollectedKeys() const { return m_CollectedKeys; }
    const std::vector<fl::Ref<fl::Image>>& KeysImages() const { return m_KeysImages; }

    fl::Ref<fl::Image> m_KeyPrefab;
    fl::Ref<fl::Sprite> m_CollectedSprite;

private:
    void DestroySlots();
    void RebuildKeys();

    int m_CollectedKeys = 0;
    std::vector<fl::Ref<fl::Image>> m_KeysImages;
};
