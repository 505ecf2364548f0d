/*
 * Keeps one shared reference per component type, set at wake and handed out by Instance, which
 * logs an error and returns null while there is none.
 */
#pragma once
// The in-house library's small singleton: the component that woke last is the instance.
#include <string>
#include <type_traits>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace OrvaneLibrary::Core {

template <class T>
class MonoSingleton : public fl::Behaviour {
    FL_ABSTRACT(MonoSingleton, fl::Behaviour)
public:
    static T* Instance() {
        T* live = _instance.Get();
        if (!live) fl::Log::Error(std::string(T::StaticTypeName()) + " is NULL");
        return live;
    }

    // Final, so a derived class can't skip the registration; its own start-up goes in Init.
    void Wake() final {
        static_assert(std::is_base_of_v<MonoSingleton<T>, T>, "T derives from MonoSingleton<T>");
        // Set before Init, so code called from there can already use Instance.
        _instance = static_cast<T*>(this);
        Init();
    }

protected:
    MonoSingleton() = default;
    virtual void Init() {}

private:
    static inline fl::Ref<T> _instance;
};

}  // namespace OrvaneLibrary::Core
