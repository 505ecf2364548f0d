#pragma once
// FL_REGISTER(Type) in a .cpp defines the reflection functions that FL_OBJECT declared and
// registers the type by name. Include this header only in .cpp files.
#include "engine/core/Fields.h"
#include "engine/core/TypeRegistry.h"
#include "engine/core/Transform.h"

namespace fl {
class Asset;
template <class Self>
bool TypeRegistrar<Self>::IsComponentType() {
    return std::is_base_of_v<Component, Self>;
}
template <class Self>
bool TypeRegistrar<Self>::IsAssetType() {
    return !std::is_base_of_v<Component, Self> && !std::is_same_v<Self, SceneObject>;
}
}  // namespace fl

#define FL_CONCAT_INNER(a, b) a##b
#define FL_CONCAT(a, b) FL_CONCAT_INNER(a, b)

#define FL_REGISTER(Self)                                                                                   \
    void Self::VisitFields(::fl::FieldVisitor& visitor) { ::fl::detail::DispatchVisit(*this, visitor); }   \
    std::unique_ptr<::fl::Object> Self::CreateSameType() const { return std::make_unique<Self>(); }         \
    uint32_t Self::CallbackMask() const { return ::fl::detail::CallbackMaskOf<Self>(); }                   \
    static const ::fl::TypeRegistrar<Self> FL_CONCAT(s_FlRegistrar_, __LINE__){Self::StaticTypeName()};
