#pragma once
// Common root of the component singletons: a behaviour whose wake step derived bases take over.
#include <type_traits>

#include "engine/core/Component.h"

template <class T>
class SingletonBase : public fl::Behaviour {
    FL_ABSTRACT(SingletonBase, fl::Behaviour)
public:
    void Wake() override {}

protected:
    SingletonBase() = default;
};
