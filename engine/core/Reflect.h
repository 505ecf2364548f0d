#pragma once
// Declaring stored fields. Each class lists its own fields once:
//
//     class Plane : public fl::Behaviour {
//         FL_OBJECT(Plane, fl::Behaviour)
//     public:
//         template <class V> void Fields(V& v) { v("Speed", Speed); v("m_Target", m_Target); }
//         float Speed = 1;
//     private:
//         fl::Ref<fl::Transform> m_Target;
//     };
//
// and its .cpp says FL_REGISTER(Plane). That one list drives scene and prefab loading, template
// copies (with references remapped), the JSON writer and reader, and component copies.
// Abstract bases in between say FL_ABSTRACT(Self, Base) so the chain of bases is known.
// Nested records (plain structs) declare the same `Fields` template and are stored as JSON objects.
// Named methods for UI wiring: `template <class M> static void Methods(M& m) { m("StartLevel", &Self::StartLevel); }`.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Object.h"

namespace fl {

enum class VisitKind { JsonWrite, JsonRead, RemapRefs, CopyCollect, CopyAssign };

class FieldVisitor {
public:
    explicit FieldVisitor(VisitKind kind) : m_Kind(kind) {}
    virtual ~FieldVisitor() = default;
    VisitKind Kind() const { return m_Kind; }

private:
    VisitKind m_Kind;
};

}  // namespace fl

#define FL_ABSTRACT(Self, Base) \
public:                         \
    using Super = Base;         \
                                \
private:

#define FL_OBJECT(Self, Base)                                        \
public:                                                              \
    using Super = Base;                                              \
    static const char* StaticTypeName() { return #Self; }            \
    const char* TypeName() const override { return #Self; }          \
    void VisitFields(::fl::FieldVisitor& visitor) override;          \
    std::unique_ptr<::fl::Object> CreateSameType() const override;   \
    uint32_t CallbackMask() const override;                          \
                                                                     \
private:
