/*
 * A test builds its scene with the PhysicsTest helpers, attaches a ContactLog to the object it
 * watches, steps the world and then reads the log. The callbacks copy names and vectors into a
 * ContactEntry, so an entry stays readable after the other object is destroyed. Entries keep the
 * order in which the callbacks came.
 */
#pragma once
// Shared pieces of the physics tests: quick builders and a behaviour that writes down every contact.
#include <string>
#include <vector>

#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "support/EngineTest.h"

namespace fl::test {

struct ContactEntry {
    std::string what;   // "trigger begin", "collision end", ...
    std::string other;  // name of the other collider's object
    // Stays 0 for trigger entries, which fill in just the event and the name.
    int contacts = 0;
    Vector3 point;
    Vector3 normal;
    Vector3 relativeVelocity;
};

class ContactLog : public Behaviour {
    FL_OBJECT(ContactLog, Behaviour)
public:
    std::vector<ContactEntry> entries;
    bool recordStay = false;
    // Optional reaction, run after recording.
    void (*onTriggerBegin)(ContactLog& self, Collider& other) = nullptr;
    // A plain function pointer takes no capturing lambda, so a reaction reaches test state through
    // self or static variables.
    void (*onCollisionBegin)(ContactLog& self, const Collision& c) = nullptr;

    void OnTriggerBegin(Collider& other) override {
        Add("trigger begin", other);
        if (onTriggerBegin) onTriggerBegin(*this, other);
    }
    void OnTriggerStay(Collider& other) override {
        if (recordStay) Add("trigger stay", other);
    }
    void OnTriggerEnd(Collider& other) override { Add("trigger end", other); }
    void OnCollisionBegin(const Collision& c) override {
        Add("collision begin", c);
        if (onCollisionBegin) onCollisionBegin(*this, c);
    }
    void OnCollisionStay(const Collision& c) override {
        if (recordStay) Add("collision stay", c);
    }
    void OnCollisionEnd(const Collision& c) override { Add("collision end", c); }

    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& e : entries) n += e.what == what;
        return n;
    }
    // Null when nothing matches. The pointer goes into entries, so a later event may invalidate it
    // when the vector grows.
    const ContactEntry* First(const std::string& what) const {
        for (const auto& e : entries)
            if (e.what == what) return &e;
        return nullptr;
    }

private:
    void Add(const char* what, Collider& other) {
        ContactEntry e;
        e.what = what;
        e.other = other.GetSceneObject()->Name();
        entries.push_back(e);
    }
    void Add(const char* what, const Collision& c) {
        ContactEntry e;
        e.what = what;
        e.other = c.sceneObject->Name();
        e.contacts = c.ContactCount();
        // A collision may carry no contact points; point and normal then keep their defaults.
        if (c.ContactCount() > 0) {
            e.point = c.GetContact(0).point;
            e.normal = c.GetContact(0).normal;
        }
        e.relativeVelocity = c.relativeVelocity;
        entries.push_back(e);
    }
};

class PhysicsTest : public EngineTest {
protected:
    static SceneObject* Box(const std::string& name, const Vector3& position, const Vector3& size = {1, 1, 1}) {
        SceneObject* o = Make(name);
        o->GetTransform()->SetPosition(position);
        o->AddComponent<BoxCollider>()->SetSize(size);
        return o;
    }
    // The slab is 1 thick, so its centre lies half a unit below top: top 0 gives centre -0.5 and a
    // span from -1 to 0.
    static SceneObject* Ground(float top = 0) { return Box("Ground", {0, top - 0.5f, 0}, {200, 1, 200}); }
    static Rigidbody* Body(SceneObject* o, bool gravity = true, bool kinematic = false) {
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetUseGravity(gravity);
        rb->SetIsKinematic(kinematic);
        return rb;
    }
    static ContactLog* Listen(SceneObject* o) { return o->AddComponent<ContactLog>(); }
};

}  // namespace fl::test
