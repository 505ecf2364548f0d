#pragma once
// Base of every engine object (scene objects, components, assets) and the weak handle `Ref<T>`.
// A destroyed object compares equal to none through every Ref that still points at it.
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

namespace fl {

class Object;
class FieldVisitor;

namespace detail {
// Shared between an object and every Ref to it; outlives the object while refs exist.
struct LifeCell {
    Object* object = nullptr;
    uint32_t refs = 0;
};
void ReleaseCell(LifeCell* cell);
}  // namespace detail

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    const std::string& Name() const { return m_Name; }
    void SetName(std::string name) { m_Name = std::move(name); }
    int InstanceId() const { return m_InstanceId; }

    // False once destroyed or marked for destruction at the end of the frame.
    bool IsAlive() const { return !m_Destroyed && !m_PendingDestroy; }
    bool IsDestroyed() const { return m_Destroyed; }
    bool IsPendingDestroy() const { return m_PendingDestroy; }

    // Registered type name ("Transform", "GameManager", ...).
    virtual const char* TypeName() const { return "Object"; }
    // "<name> (<type>)", the text form used by log lines.
    std::string ToString() const;

    // Visits the stored fields of the object (see Reflect.h). Base: none.
    virtual void VisitFields(FieldVisitor&) {}
    // Own fields of this class only; every class declares its own (see Reflect.h).
    template <class V>
    void Fields(V&) {}
    // A fresh default object of the same registered type; none for abstract types.
    virtual std::unique_ptr<Object> CreateSameType() const { return nullptr; }
    // Which frame callbacks a behaviour type overrides (see Behaviour.h).
    virtual uint32_t CallbackMask() const { return 0; }
    // Store-and-load callbacks of serialised objects.
    virtual void OnBeforeStore() {}
    virtual void OnAfterLoad() {}

    detail::LifeCell* Cell() const { return m_Cell; }
    static Object* FindByInstanceId(int id);

protected:
    // Cuts every Ref to this object; called once by whoever destroys it.
    void MarkDestroyed();
    void MarkPendingDestroy() { m_PendingDestroy = true; }
    friend class Engine;

private:
    std::string m_Name;
    int m_InstanceId;
    bool m_Destroyed = false;
    bool m_PendingDestroy = false;
    detail::LifeCell* m_Cell;
};

// Weak handle: tests false once the object is destroyed. Cheap to copy, never allocates.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) { Reset(object); }
    Ref(const Ref& other) : m_Cell(other.m_Cell) { Retain(); }
    Ref(Ref&& other) noexcept : m_Cell(other.m_Cell) { other.m_Cell = nullptr; }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    ~Ref() { Release(); }

    Ref& operator=(const Ref& other) {
        if (m_Cell != other.m_Cell) {
            Release();
            m_Cell = other.m_Cell;
            Retain();
        }
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            Release();
            m_Cell = other.m_Cell;
            other.m_Cell = nullptr;
        }
        return *this;
    }
    Ref& operator=(T* object) {
        Reset(object);
        return *this;
    }
    Ref& operator=(std::nullptr_t) {
        Release();
        return *this;
    }

    // The object, or nullptr when none or destroyed (also when only marked for destruction
    // the object is still returned: it lives until the end of the frame).
    T* Get() const {
        if (!m_Cell || !m_Cell->object || m_Cell->object->IsDestroyed()) return nullptr;
        return static_cast<T*>(m_Cell->object);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    operator T*() const { return Get(); }

    // Whether this handle ever pointed at something (even if it is destroyed now).
    bool IsAssigned() const { return m_Cell != nullptr; }

    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const Object*>(Get()) == static_cast<const Object*>(o.Get()); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    // A template, so a plain pointer matches exactly and clang does not find the built-in pointer
    // comparison (through operator T*) just as good.
    template <class P, std::enable_if_t<std::is_convertible_v<P*, const T*>, int> = 0>
    bool operator==(P* p) const {
        return Get() == static_cast<const T*>(p);
    }

private:
    void Reset(T* object) {
        Release();
        if (object && !object->IsDestroyed()) {
            m_Cell = static_cast<const Object*>(object)->Cell();
            Retain();
        }
    }
    void Retain() {
        if (m_Cell) ++m_Cell->refs;
    }
    void Release() {
        if (m_Cell) detail::ReleaseCell(m_Cell);
        m_Cell = nullptr;
    }
    detail::LifeCell* m_Cell = nullptr;
};

// Live-object test for raw pointers that may have been destroyed this frame.
inline bool IsLive(const Object* o) { return o && !o->IsDestroyed(); }

}  // namespace fl
