// Contacts: pairs from the manifolds, merged with the last step's table, and their callbacks.
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/Guard.h"
#include "engine/physics/PhysicsHelpers.h"

namespace fl {

using namespace physics;

namespace {

// A contact begins when the shapes come this close and lasts while Bullet keeps a point (it drops points
// beyond its breaking threshold of 0.02), so resting contacts do not flicker.
constexpr float kBeginDistance = 0.01f;
constexpr float kStayDistance = 0.02f;

// The module's own components hear no contacts (their callbacks are the empty defaults): calling them
// would only cost each contact a look at their life and a copy of a longer list. Only these exact types
// are left out; a class derived from one may listen.
bool HearsNothing(const Behaviour& b) {
    const std::type_info& t = typeid(b);
    return t == typeid(BoxCollider) || t == typeid(SphereCollider) || t == typeid(CapsuleCollider) ||
           t == typeid(MeshCollider) || t == typeid(WheelCollider) || t == typeid(CharacterController) ||
           t == typeid(Rigidbody) || t == typeid(ConstantForce);
}

// An ended pair carries no points: they belong to the table it left.
template <class Pair>
void AppendEnded(std::vector<Pair>& ended, Pair p) {
    ended.push_back(std::move(p));
    ended.back().count = 0;
}

}  // namespace

void PhysicsSystem::UpdateContacts() {
    const auto velocityBefore = [](const Collider& c) {
        const Rigidbody* b = c.m_Impl->attached.Get();
        return b && b->m_Impl->body ? FromBt(b->m_Impl->lastVelocity) : Vector3{};
    };
    m_Observations.clear();
    uint32_t seq = 0;
    const auto keyOf = [](int a, int b) {
        return (static_cast<uint64_t>(static_cast<uint32_t>(a)) << 32) | static_cast<uint32_t>(b);
    };
    const int manifolds = m_Dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        if (i + 3 < manifolds) {
            // The tags live in the colliders' and bodies' records: fetched a few manifolds ahead.
            const btPersistentManifold* ahead = m_Dispatcher->getManifoldByIndexInternal(i + 3);
            __builtin_prefetch(ahead->getBody0()->getUserPointer());
            __builtin_prefetch(ahead->getBody1()->getUserPointer());
        }
        const btPersistentManifold* m = m_Dispatcher->getManifoldByIndexInternal(i);
        const int n = m->getNumContacts();
        if (n == 0) continue;
        const ObjectTag* t0 = TagOf(m->getBody0());
        const ObjectTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        if (t0->single && t1->single) {
            // One collider on each side: the whole manifold is one pair.
            Collider* a = t0->single;
            Collider* b = t1->single;
            if (a == b) continue;
            const bool flip = t0->singleId > t1->singleId;
            if (flip) std::swap(a, b);
            const uint64_t key = flip ? keyOf(t1->singleId, t0->singleId) : keyOf(t0->singleId, t1->singleId);
            if (t0->trigger || t1->trigger) {
                // Triggers only need to know that they overlap: the nearest point stands for all. Its distance
                // is only compared with the begin and stay distances, so a point within both ends the look.
                float nearest = std::numeric_limits<float>::infinity();
                for (int j = 0; j < n && !(nearest < kBeginDistance); ++j)
                    nearest = std::min(nearest, m->getContactPoint(j).getDistance());
                if (nearest < kStayDistance) m_Observations.push_back(Observation{key, seq++, a, b, nearest, {}, {}, true});
                continue;
            }
            for (int j = 0; j < n; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                if (pt.getDistance() >= kStayDistance) continue;
                const Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from body1 towards body0
                m_Observations.push_back(Observation{key, seq++, a, b, pt.getDistance(),
                                                     FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f),
                                                     flip ? -normal : normal, false});
            }
            continue;
        }
        for (int j = 0; j < n; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            if (pt.getDistance() >= kStayDistance) continue;
            Collider* a = ColliderOf(m->getBody0(), pt.m_index0);
            Collider* b = ColliderOf(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            Vector3 normal = FromBt(pt.m_normalWorldOnB);  // from b towards a
            if (a->InstanceId() > b->InstanceId()) {
                std::swap(a, b);
                normal = -normal;
            }
            m_Observations.push_back(Observation{keyOf(a->InstanceId(), b->InstanceId()), seq++, a, b,
                                                 pt.getDistance(),
                                                 FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f),
                                                 normal, a->m_Impl->tag.trigger || b->m_Impl->tag.trigger});
        }
    }
    OrderObservations();
    const auto seenAt = [this](size_t n) -> const Observation& { return m_Observations[m_Order[n].seq]; };

    m_NextPairs.clear();
    m_NextPoints.clear();
    m_Events.clear();
    m_Ended.clear();
    constexpr uint64_t kNone = std::numeric_limits<uint64_t>::max();
    size_t i = 0, k = 0;
    while (i < m_Observations.size() || k < m_Pairs.size()) {
        // Ended early.
        if (k < m_Pairs.size() && m_Pairs[k].dead) {
            ++k;
            continue;
        }
        const uint64_t seen = i < m_Observations.size() ? m_Order[i].key : kNone;
        const uint64_t known = k < m_Pairs.size() ? m_Pairs[k].key : kNone;
        if (known < seen) {
            // Not seen any more. A pair whose collider is gone without having ended it (never expected:
            // colliders end their contacts as they leave) is dropped; a pair still seen has both
            // colliders in the world, so those are alive.
            Pair& p = m_Pairs[k++];
            if (p.a && p.b) QueueEnd(std::move(p));  // the old table is not read again
            continue;
        }
        size_t j = i;
        float nearest = std::numeric_limits<float>::infinity();
        for (; j < m_Observations.size() && m_Order[j].key == seen; ++j)
            nearest = std::min(nearest, seenAt(j).distance);
        Collider* a = seenAt(i).a;
        Collider* b = seenAt(i).b;
        const bool trigger = seenAt(i).trigger;
        Pair* old = known == seen ? &m_Pairs[k] : nullptr;
        if (old && old->trigger != trigger) {
            // The trigger flag was switched: the old kind of contact ends, the new one may begin.
            QueueEnd(std::move(*old));
            old = nullptr;
        }
        if (nearest < (old ? kStayDistance : kBeginDistance)) {
            const auto index = static_cast<uint32_t>(m_NextPairs.size());
            if (old) {
                // The same colliders: the handles move over rather than being taken again.
                m_NextPairs.push_back(std::move(m_Pairs[k]));
            } else {
                Pair& fresh = m_NextPairs.emplace_back();
                fresh.key = seen;
                fresh.a = a;
                fresh.b = b;
                fresh.rawA = a;
                fresh.rawB = b;
                fresh.implA = a->m_Impl.get();
                fresh.implB = b->m_Impl.get();
                fresh.trigger = trigger;
            }
            Pair& p = m_NextPairs.back();
            p.first = static_cast<uint32_t>(m_NextPoints.size());
            if (!trigger)
                for (size_t q = i; q < j; ++q)
                    m_NextPoints.push_back(ContactPoint{seenAt(q).point, seenAt(q).normal,
                                                        seenAt(q).distance});
            p.count = static_cast<uint32_t>(m_NextPoints.size()) - p.first;
            // Only collisions report a relative velocity.
            p.velocityA = trigger ? Vector3{} : velocityBefore(*a);
            p.velocityB = trigger ? Vector3{} : velocityBefore(*b);
            m_Events.push_back(Event{old ? Phase::Stay : Phase::Begin, index});
        } else if (old) {
            QueueEnd(std::move(*old));
        }
        if (known == seen) ++k;
        i = j;
    }
    std::swap(m_Pairs, m_NextPairs);
    std::swap(m_Points, m_NextPoints);
}

void PhysicsSystem::OrderObservations() {
    // Sorted by pair, and in manifold order within a pair, through a small index (cheaper to move than
    // the observations themselves). Most pairs are in the last step's table, which is sorted by pair:
    // those observations take their pair's place in it (a counting sort, which keeps manifold order), the
    // few new pairs' are sorted on their own, and the two runs, which share no pair, are merged. The
    // order is the one a sort of them all gives, without a compare per step of a sort.
    const auto before = [](const OrderEntry& x, const OrderEntry& y) {
        return x.key != y.key ? x.key < y.key : x.seq < y.seq;
    };
    const size_t known = m_Pairs.size();
    m_Order.clear();
    m_Fresh.clear();
    m_Known.clear();
    size_t capacity = 16;
    while (capacity < known * 2) capacity *= 2;
    const size_t mask = capacity - 1;
    const auto home = [mask](uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask; };
    m_KnownSlots.assign(capacity, KnownSlot{});
    for (size_t k = 0; k < known; ++k) {
        size_t h = home(m_Pairs[k].key);
        while (m_KnownSlots[h].index != kNoSlot) h = (h + 1) & mask;
        m_KnownSlots[h] = KnownSlot{m_Pairs[k].key, static_cast<uint32_t>(k)};
    }
    m_KnownStart.assign(known + 1, 0);
    m_Place.resize(m_Observations.size());
    for (const Observation& o : m_Observations) {
        uint32_t place = kNoSlot;
        for (size_t h = home(o.key); m_KnownSlots[h].index != kNoSlot; h = (h + 1) & mask)
            if (m_KnownSlots[h].key == o.key) {
                place = m_KnownSlots[h].index;
                break;
            }
        m_Place[o.seq] = place;
        if (place == kNoSlot) m_Fresh.push_back(OrderEntry{o.key, o.seq});
        else ++m_KnownStart[place + 1];
    }
    for (size_t k = 0; k < known; ++k) m_KnownStart[k + 1] += m_KnownStart[k];
    m_Known.resize(m_Observations.size() - m_Fresh.size());
    for (const Observation& o : m_Observations)
        if (const uint32_t place = m_Place[o.seq]; place != kNoSlot) m_Known[m_KnownStart[place]++] = OrderEntry{o.key, o.seq};
    std::sort(m_Fresh.begin(), m_Fresh.end(), before);
    std::merge(m_Known.begin(), m_Known.end(), m_Fresh.begin(), m_Fresh.end(), std::back_inserter(m_Order), before);
}

PhysicsSystem::Scratch& PhysicsSystem::GrowScratch(int depth) {
    while (static_cast<int>(m_Scratch.size()) <= depth) m_Scratch.push_back(std::make_unique<Scratch>());
    return *m_Scratch[depth];
}

void PhysicsSystem::QueueEnd(Pair p) {
    m_Events.push_back(Event{Phase::End, static_cast<uint32_t>(m_Ended.size())});
    AppendEnded(m_Ended, std::move(p));
}

void PhysicsSystem::DispatchEvents() {
    ++m_Dispatching;
    // Callbacks may end more contacts (disable, destroy): those are appended and delivered in this loop.
    for (size_t e = 0; e < m_Events.size(); ++e) {
        // Fetched ahead: the receivers' part of both sides' records three events on, then, for the next
        // event, what those records point at (the list, the first receiver and its life cell).
        const auto pairAt = [this](size_t n) -> const Pair& {
            const Event ahead = m_Events[n];
            return ahead.phase == Phase::End ? m_Ended[ahead.pair] : m_Pairs[ahead.pair];
        };
        if (e + 3 < m_Events.size()) {
            const Pair& p = pairAt(e + 3);
            for (const ColliderImpl* ci : {p.implA, p.implB}) {
                __builtin_prefetch(&ci->receiversSerial);
                __builtin_prefetch(&ci->firstReceiver);
            }
        }
        if (e + 1 < m_Events.size()) {
            const Pair& p = pairAt(e + 1);
            for (const ColliderImpl* ci : {p.implA, p.implB}) {
                __builtin_prefetch(ci->receivers.data());
                __builtin_prefetch(ci->firstCell);
                __builtin_prefetch(ci->firstReceiver);
            }
        }
        const Event ev = m_Events[e];
        if (ev.phase == Phase::End) {
            Deliver(Phase::End, Touch(m_Ended[ev.pair]));
        } else {
            if (m_Pairs[ev.pair].dead) continue;
            Deliver(ev.phase, Touch(m_Pairs[ev.pair]));
        }
    }
    --m_Dispatching;
    m_Events.clear();
    m_Ended.clear();
}

void PhysicsSystem::EndContactsOf(const Collider& c) {
    if (m_Dispatching > 0) {
        for (Pair& p : m_Pairs) {
            if (p.dead || (p.rawA != &c && p.rawB != &c)) continue;
            p.dead = true;
            QueueEnd(p);
        }
        return;
    }
    // Outside the contact pass (code between frames, or frame updates) the ends go out at once, while the
    // collider's object still exists.
    Scratch& s = ScratchAt(m_Depth);
    const size_t start = s.ended.size();
    for (Pair& p : m_Pairs) {
        if (p.dead || (p.rawA != &c && p.rawB != &c)) continue;
        p.dead = true;
        AppendEnded(s.ended, p);
    }
    if (s.ended.size() == start) return;
    std::erase_if(m_Pairs, [](const Pair& p) { return p.dead; });
    for (size_t i = start; i < s.ended.size(); ++i) Deliver(Phase::End, Touch(s.ended[i]));
    s.ended.resize(start);
}

void PhysicsSystem::Deliver(Phase phase, const Touch& p) {
    // Raw pointers: a collider destroyed by an earlier callback of this pass is still in memory, and the
    // other side still hears about the contact it was part of. Receivers are checked for life one by one.
    Scratch& s = ScratchAt(m_Depth);
    ++m_Depth;
    DeliverSide(phase, *p.rawA, *p.implA, *p.rawB, p, true, s);
    DeliverSide(phase, *p.rawB, *p.implB, *p.rawA, p, false, s);
    --m_Depth;
}

void PhysicsSystem::UpdateReceivers(Collider& c) {
    SceneObject* own = c.GetSceneObject();
    ColliderImpl& ci = *c.m_Impl;
    SceneObject* bodyObject = nullptr;
    // A body on the collider's own object adds no other object (whether it still lives or not).
    if (!ci.bodyOnOwnObject) {
        Rigidbody* rb = ci.attached ? ci.attached.Get() : ci.leftBody.Get();
        if (rb && rb->GetSceneObject() != own && IsLive(rb->GetSceneObject())) bodyObject = rb->GetSceneObject();
    }
    const auto keyOf = [](const SceneObject* o, int* out) {
        const auto& list = o->Components();
        out[0] = static_cast<int>(list.size());
        out[1] = list.empty() ? 0 : list.back()->InstanceId();
    };
    std::array<int, 4> key;
    keyOf(own, &key[0]);
    if (bodyObject) keyOf(bodyObject, &key[2]);
    else key[2] = key[3] = 0;
    if (key == ci.receiversKey) return;
    ci.receiversKey = key;
    ci.receivers.clear();
    const auto gather = [&ci](SceneObject* o) {
        for (const auto& comp : o->Components())
            if (auto* beh = dynamic_cast<Behaviour*>(comp.get()); beh && !HearsNothing(*beh))
                ci.receivers.emplace_back(beh);
    };
    gather(own);
    if (bodyObject) gather(bodyObject);
    Behaviour* first = ci.receivers.empty() ? nullptr : ci.receivers[0].Get();
    ci.firstCell = first ? first->Cell() : nullptr;
    ci.firstReceiver = first;
}

void PhysicsSystem::DeliverSide(Phase phase, Collider& self, ColliderImpl& ci, Collider& other, const Touch& p,
                                bool selfIsA, Scratch& s) {
    if (const uint64_t serial = ReceiversSerial(); ci.receiversSerial != serial) {
        if (!IsLive(self.GetSceneObject())) return;  // not kept: it stays dead
        UpdateReceivers(self);
        ci.receiversSerial = serial;
    }
    if (ci.receivers.empty()) return;
    // Callbacks may add components, and a nested delivery would rebuild the cached list: a list of several
    // is walked in a copy. A single receiver is read once, before its call, so it needs none.
    const Ref<Behaviour>* receivers = ci.receivers.data();
    size_t count = 1;
    if (ci.receivers.size() > 1) {
        s.receivers.assign(ci.receivers.begin(), ci.receivers.end());
        receivers = s.receivers.data();
        count = s.receivers.size();
    }
    if (p.trigger) {
        for (size_t r = 0; r < count; ++r) {
            Behaviour* beh = receivers[r].Get();
            if (!beh || !beh->IsActiveAndEnabled()) continue;
            RunGuarded(*beh, "a trigger contact", [&] {
                if (phase == Phase::Begin) beh->OnTriggerBegin(other);
                else if (phase == Phase::Stay) beh->OnTriggerStay(other);
                else beh->OnTriggerEnd(other);
            });
        }
        return;
    }
    Collision& col = s.collision;
    col.collider = &other;
    col.transform = other.GetTransform();
    col.sceneObject = other.GetSceneObject();
    col.rigidbody = other.m_Impl->attached.Get();
    col.relativeVelocity = selfIsA ? p.velocityB - p.velocityA : p.velocityA - p.velocityB;
    col.contacts.clear();
    for (uint32_t i = p.first; i < p.first + p.count; ++i) {
        ContactPoint cp = m_Points[i];
        if (!selfIsA) cp.normal = -cp.normal;
        col.contacts.push_back(cp);
    }
    for (size_t r = 0; r < count; ++r) {
        Behaviour* beh = receivers[r].Get();
        if (!beh || !beh->IsActiveAndEnabled()) continue;
        RunGuarded(*beh, "a collision contact", [&] {
            if (phase == Phase::Begin) beh->OnCollisionBegin(col);
            else if (phase == Phase::Stay) beh->OnCollisionStay(col);
            else beh->OnCollisionEnd(col);
        });
    }
}

}  // namespace fl
