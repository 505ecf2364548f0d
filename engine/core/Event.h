#pragma once
// Multicast event: handlers run in the order they were added and are removed by identity
// (instance and member function, a free function, or the token a lambda was added with).
// Adding or removing handlers while the event is being raised is safe: removed handlers are
// skipped, added ones run from the next raise on.
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <utility>

#include "engine/core/RecyclingAllocator.h"

namespace fl {

using HandlerToken = uint64_t;

template <class... Args>
class Event {
public:
    using FreeFunction = void (*)(Args...);

    // Member function of an instance.
    template <class C>
    void Add(C* instance, void (C::*method)(Args...)) {
        Handler h;
        h.instance = instance;
        SetKey(h, method);
        // Called through the key it is known by: a std::function of instance and method would not
        // fit its small buffer, and enabling a listener would touch the heap.
        h.member = [](const Handler& self, Args... a) {
            void (C::*m)(Args...);
            std::memcpy(&m, self.key, sizeof m);
            (static_cast<C*>(const_cast<void*>(self.instance))->*m)(a...);
        };
        m_Handlers.push_back(std::move(h));
    }
    template <class C>
    void Remove(C* instance, void (C::*method)(Args...)) {
        Handler probe;
        probe.instance = instance;
        SetKey(probe, method);
        RemoveMatching(probe);
    }

    void Add(FreeFunction f) {
        Handler h;
        SetKey(h, f);
        h.call = f;
        m_Handlers.push_back(std::move(h));
    }
    void Remove(FreeFunction f) {
        Handler probe;
        SetKey(probe, f);
        RemoveMatching(probe);
    }

    // Any callable; the returned token removes it again.
    template <class F, class = std::enable_if_t<!std::is_convertible_v<F, FreeFunction>>>
    HandlerToken Add(F&& f) {
        Handler h;
        h.token = NextToken();
        h.call = std::forward<F>(f);
        m_Handlers.push_back(std::move(h));
        return h.token;
    }
    void Remove(HandlerToken token) {
        Handler probe;
        probe.token = token;
        RemoveMatching(probe);
    }

    // Calls every handler in order.
    void Invoke(Args... args) {
        ++m_Depth;
        const size_t n = m_Handlers.size();
        for (size_t i = 0; i < n; ++i) {
            const Handler& h = m_Handlers[i];
            if (h.removed) continue;
            if (h.member)
                h.member(h, args...);
            else
                h.call(args...);
        }
        if (--m_Depth == 0 && m_HasRemoved) Compact();
    }
    void operator()(Args... args) { Invoke(args...); }

    size_t Count() const {
        size_t n = 0;
        for (auto& h : m_Handlers) n += h.removed ? 0 : 1;
        return n;
    }
    void Clear() {
        if (m_Depth > 0) {
            for (auto& h : m_Handlers) h.removed = true;
            m_HasRemoved = true;
        } else {
            m_Handlers.clear();
        }
    }

private:
    struct Handler {
        const void* instance = nullptr;
        unsigned char key[2 * sizeof(void*) * 2] = {};
        size_t keySize = 0;
        HandlerToken token = 0;
        std::function<void(Args...)> call;
        void (*member)(const Handler&, Args...) = nullptr;  // a member function, called through the key
        bool removed = false;

        bool SameAs(const Handler& o) const {
            if (token || o.token) return token == o.token;
            return instance == o.instance && keySize == o.keySize && std::memcmp(key, o.key, keySize) == 0;
        }
    };

    template <class P>
    static void SetKey(Handler& h, P p) {
        static_assert(sizeof(P) <= sizeof(h.key), "member pointer too large");
        std::memcpy(h.key, &p, sizeof(P));
        h.keySize = sizeof(P);
    }

    // Removes the most recently added matching handler, like a delegate list would.
    void RemoveMatching(const Handler& probe) {
        for (size_t i = m_Handlers.size(); i-- > 0;) {
            auto& h = m_Handlers[i];
            if (h.removed || !h.SameAs(probe)) continue;
            if (m_Depth > 0) {
                h.removed = true;
                m_HasRemoved = true;
            } else {
                m_Handlers.erase(m_Handlers.begin() + static_cast<std::ptrdiff_t>(i));
            }
            return;
        }
    }

    void Compact() {
        std::erase_if(m_Handlers, [](const Handler& h) { return h.removed; });
        m_HasRemoved = false;
    }

    static HandlerToken NextToken() {
        static HandlerToken next = 1;
        return next++;
    }

    // A deque keeps handlers in place while one of them adds another during a raise; its nodes are
    // recycled, as screens subscribe and leave every level.
    std::deque<Handler, RecyclingAllocator<Handler>> m_Handlers;
    int m_Depth = 0;
    bool m_HasRemoved = false;
};

}  // namespace fl
