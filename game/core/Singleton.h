/*
 * Hands out one shared component per type T. The shared reference is filled by whichever comes
 * first: Instance, which searches the scene and creates a holder if it finds nothing, or the
 * component's own Wake. Wake then either finishes the set-up through OnAwakeEvent or, for a second
 * component, destroys the object. A quit flag, also held per type, stops Instance from creating
 * holders during shutdown.
 */
#pragma once
// Scene singleton: Instance finds the first live T in the scene or creates a holder object for one.
// A second T destroys its own scene object when it wakes.
#include <string>
#include <type_traits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "game/core/ISingelton.h"
#include "game/core/SingletonBase.h"

template <class T>
class Singleton : public SingletonBase<Singleton<T>>, public ISingelton {
    FL_ABSTRACT(Singleton, SingletonBase<Singleton<T>>)
public:
    template <class V>
    void Fields(V& v) {
        v("DontDestroyLoad", DontDestroyLoad);
        v("m_IsSingletonLogsEnabled", m_IsSingletonLogsEnabled);
    }

    static T* Instance() {
        static_assert(std::is_base_of_v<fl::Component, T> && std::is_base_of_v<ISingelton, T>,
                      "Singleton<T> is for components that implement ISingelton");
        if (T* live = s_Instance.Get()) return live;
        T* found = fl::FindObjectOfType<T>();
        // Stored even when null; the branches below then create a holder or give up.
        s_Instance = found;
        if (!found) {
            if (s_IsQuitting) {
                fl::Log::Warning(std::string("[Singleton] IsQuitting Instance '") + SingletonTypeName() +
                                 "' is null, returning.");
                return nullptr;
            }
            fl::SceneObject* holder = fl::SceneObject::Create();
            T* added = holder->AddComponent<T>();
            s_Instance = added;
            holder->SetName(std::string("[Singleton] ") + SingletonTypeName());
            fl::Log::Info(std::string("[Singleton] An instance of '") + SingletonTypeName() + "' was created: " +
                          holder->ToString());
        } else if (found->IsSingletonLogsEnabled()) {
            fl::Log::Info(std::string("[Singleton] Found instance of '") + SingletonTypeName() +
                          "': " + found->GetSceneObject()->Name());
        }
        return s_Instance.Get();
    }

    // Only looks at the reference: unlike Instance it neither searches nor creates, so it can be
    // true while a T that hasn't woken is in the scene.
    static bool IsInstanceNull() { return !s_Instance; }

    // Set when the application quits, so teardown code that asks for the instance gets none instead
    // of a fresh holder; a T that wakes afterwards clears it again.
    static bool IsQuitting() { return s_IsQuitting; }

    bool IsSingletonLogsEnabled() const final { return m_IsSingletonLogsEnabled; }
    void SetIsSingletonLogsEnabled(bool value) final { m_IsSingletonLogsEnabled = value; }

    // Final, so derived classes do their start-up in OnAwakeEvent, which a rejected duplicate
    // never reaches.
    void Wake() final {
        s_IsQuitting = false;
        // If Instance found this component before it woke, the reference already points here:
        // neither branch applies and the set-up below still runs.
        if (!s_Instance) {
            s_Instance = this->GetSceneObject()->template GetComponent<T>();
        } else if (s_Instance.Get() != static_cast<fl::Component*>(this)) {
            // The whole scene object goes, along with its other components. The flag lets derived
            // code tell a rejected duplicate from the real instance.
            m_IsDestroyed = true;
            fl::Destroy(this->GetSceneObject());
            return;
        }
        if (DontDestroyLoad) setDontDestroyLoad();
        OnAwakeEvent();
    }

    void Begin() override {}
    void OnDisabled() override {}
    void OnDestroyed() override {}
    // An override must call this one, or Instance may create a holder during shutdown.
    void OnAppQuit() override { s_IsQuitting = true; }

    bool DontDestroyLoad = false;

protected:
    Singleton() = default;

    void setDontDestroyLoad() {
        DontDestroyLoad = true;
        fl::Transform* t = this->GetTransform();
        // Detached first, so the object doesn't depend on a parent that goes away with its scene.
        if (t->Parent()) t->SetParent(nullptr);
        fl::SurviveSceneLoads(this->GetSceneObject());
    }

    virtual void OnAwakeEvent() {}

    bool m_IsDestroyed = false;

private:
    static const char* SingletonTypeName() { return T::StaticTypeName(); }

    static inline fl::Ref<T> s_Instance;
    static inline bool s_IsQuitting = false;
    bool m_IsSingletonLogsEnabled = false;
};
