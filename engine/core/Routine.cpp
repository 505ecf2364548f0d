#include "engine/core/Routine.h"

#include <algorithm>
#include <exception>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace fl {

struct RoutineScheduler::State {
    uint64_t id = 0;
    Routine::Handle handle;
    Ref<Behaviour> owner;
    const Behaviour* ownerKey = nullptr;
    WaitKind wait = WaitKind::None;
    double until = 0;
    int frame = 0;           // frame in which it suspended
    uint64_t eofSerial = 0;  // end-of-frame pass in which it suspended
    uint64_t other = 0;
    bool running = false;
    bool done = false;
};

namespace {
constexpr double kWaitSlack = 1e-6;
RoutineScheduler& Scheduler() { return Engine::Get().Routines(); }
}  // namespace

bool RoutineHandle::IsRunning() const { return id != 0 && Scheduler().IsRunning(*this); }

void Routine::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("Routine stopped by an exception: ") + e.what());
    } catch (...) {
        Log::Error("Routine stopped by an exception");
    }
}

bool Routine::Awaiter::await_ready() { return !routine || !routine->Valid(); }

void Routine::Awaiter::await_suspend(std::coroutine_handle<promise_type> h) {
    auto& scheduler = Scheduler();
    uint64_t parent = h.promise().stateId;
    child = scheduler.Start(scheduler.OwnerOf(parent), std::move(*routine));
    // Even when the child finished at once the parent waits on it: Suspend sees it is done.
    scheduler.Suspend(parent, WaitKind::Routine, 0, child.id);
}

namespace detail {
void SuspendRoutine(uint64_t stateId, WaitKind kind, double amount, uint64_t other) {
    Scheduler().Suspend(stateId, kind, amount, other);
}
bool RoutineFinished(uint64_t stateId) { return !Scheduler().IsRunning(RoutineHandle{stateId}); }
}  // namespace detail

RoutineScheduler::RoutineScheduler() = default;
RoutineScheduler::~RoutineScheduler() { StopEverything(); }

RoutineScheduler::State* RoutineScheduler::Find(uint64_t id) const {
    if (id == 0) return nullptr;
    // Ids grow with the vector order, so a binary search finds it.
    auto it = std::lower_bound(m_States.begin(), m_States.end(), id,
                               [](const std::unique_ptr<State>& s, uint64_t v) { return s->id < v; });
    if (it == m_States.end() || (*it)->id != id) return nullptr;
    return it->get();
}

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    if (!routine.Valid()) {
        Log::Error("StartRoutine: the routine is empty");
        return {};
    }
    if (!IsLive(owner)) {
        Log::Error("StartRoutine: the owning behaviour is none or destroyed");
        return {};
    }
    std::unique_ptr<State> s;
    if (!m_Free.empty()) {
        s = std::move(m_Free.back());
        m_Free.pop_back();
        *s = State{};
    } else {
        s = std::make_unique<State>();
    }
    s->id = m_NextId++;
    s->handle = routine.Release();
    s->handle.promise().stateId = s->id;
    s->owner = owner;
    s->ownerKey = owner;
    State& ref = *s;
    m_States.push_back(std::move(s));
    RoutineHandle handle{ref.id};
    ++m_PassDepth;
    Resume(ref);
    --m_PassDepth;
    Compact();
    return handle;
}

void RoutineScheduler::Resume(State& s) {
    if (s.done) return;
    s.wait = WaitKind::None;
    s.running = true;
    s.handle.resume();
    s.running = false;
    if (s.done || s.handle.done()) {
        Finish(s);
        return;
    }
    if (s.wait == WaitKind::Routine) {
        State* other = Find(s.other);
        if (!other || other->done) Resume(s);
    }
}

void RoutineScheduler::Finish(State& s) {
    if (s.handle && !s.running) {
        s.handle.destroy();
        s.handle = {};
    }
    if (!s.done) {
        s.done = true;
        m_NeedsCompact = true;
    }
    if (s.running) return;  // destroyed once its current step returns
    // Routines waiting on this one go on at once.
    for (size_t i = 0; i < m_States.size(); ++i) {
        State& t = *m_States[i];
        if (!t.done && !t.running && t.wait == WaitKind::Routine && t.other == s.id) Resume(t);
    }
}

void RoutineScheduler::Suspend(uint64_t stateId, WaitKind kind, double amount, uint64_t other) {
    State* s = Find(stateId);
    if (!s) return;
    s->wait = kind;
    s->frame = Time::FrameCount();
    s->other = other;
    switch (kind) {
        // Frame times are floats: five frames of 0.02f sum to just under 0.1, so allow a hair of slack.
        case WaitKind::GameSeconds: s->until = Time::ElapsedTimeAsDouble() + amount - kWaitSlack; break;
        case WaitKind::RealSeconds: s->until = Time::UnscaledElapsedTimeAsDouble() + amount - kWaitSlack; break;
        case WaitKind::EndOfFrame: s->eofSerial = m_EofSerial; break;
        default: break;
    }
}

Behaviour* RoutineScheduler::OwnerOf(uint64_t stateId) const {
    State* s = Find(stateId);
    return s ? s->owner.Get() : nullptr;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    State* s = Find(handle.id);
    if (!s || s->done) return;
    ++m_PassDepth;
    Finish(*s);
    --m_PassDepth;
    Compact();
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
    ++m_PassDepth;
    for (size_t i = 0; i < m_States.size(); ++i) {
        State& s = *m_States[i];
        if (!s.done && s.ownerKey == owner) Finish(s);
    }
    --m_PassDepth;
    Compact();
}

void RoutineScheduler::StopEverything() {
    ++m_PassDepth;
    for (auto& s : m_States) {
        if (s->handle && !s->running) {
            s->handle.destroy();
            s->handle = {};
        }
        s->done = true;
    }
    --m_PassDepth;
    m_NeedsCompact = true;
    Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    State* s = Find(handle.id);
    return s && !s->done;
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    for (auto& s : m_States) n += s->done ? 0 : 1;
    return n;
}

void RoutineScheduler::RunFramePass(int frame, double gameTime, double realTime) {
    ++m_PassDepth;
    const size_t n = m_States.size();  // routines started during the pass wait for the next one
    for (size_t i = 0; i < n; ++i) {
        State& s = *m_States[i];
        if (s.done || s.running) continue;
        if (!s.owner) {
            Finish(s);
            continue;
        }
        bool ready = false;
        switch (s.wait) {
            case WaitKind::NextFrame: ready = frame > s.frame; break;
            case WaitKind::GameSeconds: ready = frame > s.frame && gameTime >= s.until; break;
            case WaitKind::RealSeconds: ready = frame > s.frame && realTime >= s.until; break;
            default: break;
        }
        if (ready) Resume(s);
    }
    --m_PassDepth;
    if (m_PassDepth == 0 && m_NeedsCompact) Compact();
}

void RoutineScheduler::RunEndOfFramePass() {
    ++m_PassDepth;
    const uint64_t serial = ++m_EofSerial;
    const size_t n = m_States.size();
    for (size_t i = 0; i < n; ++i) {
        State& s = *m_States[i];
        if (s.done || s.running || s.wait != WaitKind::EndOfFrame || s.eofSerial >= serial) continue;
        if (!s.owner) {
            Finish(s);
            continue;
        }
        Resume(s);
    }
    --m_PassDepth;
    if (m_PassDepth == 0 && m_NeedsCompact) Compact();
}

void RoutineScheduler::Compact() {
    if (!m_NeedsCompact || m_PassDepth > 0) return;
    m_NeedsCompact = false;
    size_t w = 0;
    for (size_t r = 0; r < m_States.size(); ++r) {
        if (m_States[r]->done && !m_States[r]->running) {
            if (m_States[r]->handle) {
                m_States[r]->handle.destroy();
                m_States[r]->handle = {};
            }
            m_States[r]->owner = nullptr;
            m_Free.push_back(std::move(m_States[r]));
        } else {
            if (w != r) m_States[w] = std::move(m_States[r]);
            ++w;
        }
    }
    m_States.resize(w);
}

}  // namespace fl
