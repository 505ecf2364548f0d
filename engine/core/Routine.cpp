#include "engine/core/Routine.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <limits>
#include <new>

#include "engine/core/BlockPool.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace fl {

struct RoutineScheduler::State : detail::RoutineState {
    Routine::Handle handle;
    Ref<Behaviour> owner;
    const Behaviour* ownerKey = nullptr;
    double until = 0;
    uint64_t eofSerial = 0;  // end-of-frame pass in which it suspended
    uint64_t other = 0;      // the routine it waits on
    uint64_t firstWaiter = 0, nextWaiter = 0;  // routines waiting on this one, in start order
    uint32_t ownerPrev = 0, ownerNext = 0;     // slots + 1 in the owner's list
    // While the routine steps (StepEachFrame): its entry is in m_NewSteps at newStep - 1, or in
    // m_Steps once merged; a packed state goes back to stepBack when the step ends.
    bool stepping = false;
    uint32_t newStep = 0;
    uint32_t stepSize = 0;
    void* stepBack = nullptr;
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

// ---- frame recycling ----

namespace {
// Ended frames wait here for the next routine of their size, up to 4 MiB in all: enough that ten
// thousand routines ending at once each cost the same. A few of each small size are laid in at
// the first routine, so the first shake or bounce of a session takes none from the heap. Routines run
// on the main thread: only it keeps frames, without a lock.
constinit LastingBlockPool g_Frames(
    {.keptBytes = std::size_t{4} << 20, .prefillUpTo = 1024, .prefillPerClass = 4, .firstThreadOnly = true});
}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    if (void* frame = g_Frames->Take(size)) return frame;
    throw std::bad_alloc();
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept { g_Frames->Give(frame, size); }

bool Routine::Awaiter::await_ready() { return !routine || !routine->Valid(); }

void Routine::Awaiter::await_suspend(std::coroutine_handle<promise_type> h) {
    auto& scheduler = Scheduler();
    uint64_t parent = h.promise().stateId;
    child = scheduler.Start(scheduler.OwnerOf(parent), std::move(*routine));
    // Even when the child finished at once the parent waits on it: Suspend sees it is done.
    scheduler.Suspend(*h.promise().state, WaitKind::Routine, 0, child.id);
}

namespace {
// A handle's id holds the state's slot in its low bits and a serial above them: ids grow with the
// start order, are never reused, and find their state at once.
constexpr int kSlotBits = 24;
constexpr uint64_t kSlotMask = (uint64_t{1} << kSlotBits) - 1;
constexpr uint32_t kChunkBits = 8;
constexpr uint32_t kChunkSize = 1u << kChunkBits;
// How many packed steps ahead the pass fetches what a step reads.
constexpr size_t kTouchAhead = 8;

// The unpacked form of StepEachFrame: its entry holds the step and the caller's context.
struct PointerStep {
    bool (*step)(void*);
    void* context;
};
bool CallPointerStep(void* payload) {
    PointerStep p;
    std::memcpy(&p, payload, sizeof p);
    return p.step(p.context);
}

size_t HashOwner(const Behaviour* key) {
    auto v = reinterpret_cast<uintptr_t>(key);
    v ^= v >> 17;
    v *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(v ^ (v >> 29));
}
}  // namespace

RoutineScheduler::RoutineScheduler() {
    // Room for the routines of a busy level, so its first events do not grow the queues.
    constexpr size_t kRoom = 256;
    for (std::vector<uint64_t>* v : {&m_NextFrame.ordered, &m_NextFrame.late, &m_EndOfFrame.ordered,
                                     &m_EndOfFrame.late, &m_Walk, &m_Late})
        v->reserve(kRoom);
    for (std::vector<Timer>* v : {&m_GameTimers, &m_RealTimers, &m_Held}) v->reserve(kRoom);
    for (std::vector<StepEntry>* v : {&m_Steps, &m_NewSteps, &m_StepScratch}) v->reserve(kRoom);
}
RoutineScheduler::~RoutineScheduler() { StopEverything(); }

// ---- queues ----

void RoutineScheduler::Queue::TakeInto(std::vector<uint64_t>& walk, std::vector<uint64_t>& lateOut) {
    // Swapping hands the buffers back and forth, so steady passes allocate nothing.
    walk.clear();
    lateOut.clear();
    walk.swap(ordered);
    lateOut.swap(late);
}

void RoutineScheduler::Queue::Clear() {
    ordered.clear();
    late.clear();
}

// ---- states ----

RoutineScheduler::State& RoutineScheduler::SlotAt(uint32_t slot) const {
    return m_Chunks[slot >> kChunkBits][slot & (kChunkSize - 1)];
}

RoutineScheduler::State* RoutineScheduler::Find(uint64_t id) const {
    const uint64_t slot = id & kSlotMask;
    if (id == 0 || slot >= m_SlotCount) return nullptr;
    State& s = SlotAt(static_cast<uint32_t>(slot));
    return s.id == id ? &s : nullptr;
}

RoutineScheduler::State& RoutineScheduler::Allocate() {
    uint32_t slot;
    if (!m_FreeSlots.empty()) {
        slot = m_FreeSlots.back();
        m_FreeSlots.pop_back();
    } else {
        slot = m_SlotCount++;
        if ((slot >> kChunkBits) >= m_Chunks.size()) {
            m_Chunks.push_back(std::make_unique<State[]>(kChunkSize));
            // Room for every slot, so releasing one (in a frame pass) never grows the free list.
            m_FreeSlots.reserve(m_Chunks.size() * kChunkSize);
        }
    }
    State& s = SlotAt(slot);
    s.id = (m_NextSerial++ << kSlotBits) | slot;
    return s;
}

void RoutineScheduler::Release(State& s) {
    const uint32_t slot = static_cast<uint32_t>(s.id & kSlotMask);
    s = State{};  // also lets go of the owner
    m_FreeSlots.push_back(slot);
}

// ---- owners ----

RoutineScheduler::OwnerEntry* RoutineScheduler::FindOwner(const Behaviour* key) {
    if (m_Owners.empty()) return nullptr;
    const size_t mask = m_Owners.size() - 1;
    for (size_t i = HashOwner(key) & mask;; i = (i + 1) & mask) {
        if (m_Owners[i].key == key) return &m_Owners[i];
        if (!m_Owners[i].key) return nullptr;
    }
}

RoutineScheduler::OwnerEntry& RoutineScheduler::AddOwner(const Behaviour* key) {
    if ((m_OwnerCount + 1) * 2 > m_Owners.size()) {
        std::vector<OwnerEntry> old(std::max<size_t>(16, m_Owners.size() * 2));
        old.swap(m_Owners);
        const size_t mask = m_Owners.size() - 1;
        for (const OwnerEntry& e : old) {
            if (!e.key) continue;
            size_t i = HashOwner(e.key) & mask;
            while (m_Owners[i].key) i = (i + 1) & mask;
            m_Owners[i] = e;
        }
    }
    const size_t mask = m_Owners.size() - 1;
    size_t i = HashOwner(key) & mask;
    while (m_Owners[i].key) i = (i + 1) & mask;
    m_Owners[i].key = key;
    ++m_OwnerCount;
    return m_Owners[i];
}

void RoutineScheduler::RemoveOwner(OwnerEntry& e) {
    // Backward-shift deletion keeps every probe sequence unbroken without tombstones.
    const size_t mask = m_Owners.size() - 1;
    size_t hole = static_cast<size_t>(&e - m_Owners.data());
    m_Owners[hole] = OwnerEntry{};
    --m_OwnerCount;
    for (size_t i = (hole + 1) & mask; m_Owners[i].key; i = (i + 1) & mask) {
        const size_t home = HashOwner(m_Owners[i].key) & mask;
        // Move the entry into the hole unless its home lies cyclically within (hole, i].
        const bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
        if (stays) continue;
        m_Owners[hole] = m_Owners[i];
        m_Owners[i] = OwnerEntry{};
        hole = i;
    }
}

void RoutineScheduler::LinkOwner(State& s) {
    OwnerEntry* e = FindOwner(s.ownerKey);
    if (!e) e = &AddOwner(s.ownerKey);
    const uint32_t slot = static_cast<uint32_t>(s.id & kSlotMask) + 1;
    s.ownerPrev = e->tail;
    s.ownerNext = 0;
    if (e->tail) SlotAt(e->tail - 1).ownerNext = slot;
    else e->head = slot;
    e->tail = slot;
}

void RoutineScheduler::UnlinkOwner(State& s) {
    OwnerEntry* e = FindOwner(s.ownerKey);
    if (!e) return;
    if (s.ownerPrev) SlotAt(s.ownerPrev - 1).ownerNext = s.ownerNext;
    else e->head = s.ownerNext;
    if (s.ownerNext) SlotAt(s.ownerNext - 1).ownerPrev = s.ownerPrev;
    else e->tail = s.ownerPrev;
    s.ownerPrev = s.ownerNext = 0;
    if (!e->head) RemoveOwner(*e);
}

// ---- start, resume, finish ----

RoutineHandle RoutineScheduler::Start(Behaviour* owner, Routine routine) {
    if (!routine.Valid()) {
        Log::Error("StartRoutine: the routine is empty");
        return {};
    }
    if (!IsLive(owner)) {
        Log::Error("StartRoutine: the owning behaviour is none or destroyed");
        return {};
    }
    if (m_FreeSlots.empty() && m_SlotCount > kSlotMask) {
        Log::Error("StartRoutine: too many routines run at once");
        return {};
    }
    State& s = Allocate();
    s.handle = routine.Release();
    s.handle.promise().stateId = s.id;
    s.handle.promise().scheduler = this;
    s.handle.promise().state = &s;
    s.owner = owner;
    s.ownerKey = owner;
    LinkOwner(s);
    ++m_Running;
    RoutineHandle handle{s.id};
    Resume(s);
    return handle;
}

void RoutineScheduler::Resume(State& s) {
    if (s.done) return;
    s.wait = WaitKind::None;
    s.running = true;
    s.handle.resume();
    s.running = false;
    // The common case, a routine suspended on a frame or a time, ends here.
    if (!s.done && !s.handle.done() && s.wait != WaitKind::Routine) return;
    Settle(s);
}

void RoutineScheduler::Settle(State& s) {
    if (s.done || s.handle.done()) {
        Finish(s);
        return;
    }
    // Awaiting a routine that is over (or never ran) goes on at once.
    State* other = Find(s.other);
    if (other && !other->done) return;
    LeaveWaitedRoutine(s);
    Resume(s);
}

void RoutineScheduler::LeaveWaitedRoutine(State& s) {
    State* other = Find(s.other);
    if (!other) return;
    for (uint64_t* link = &other->firstWaiter; *link;) {
        if (*link == s.id) {
            *link = s.nextWaiter;
            break;
        }
        State* w = Find(*link);
        if (!w) break;
        link = &w->nextWaiter;
    }
    s.nextWaiter = 0;
}

void RoutineScheduler::Finish(State& s) {
    if (!s.done) {
        s.done = true;
        --m_Running;
        UnlinkOwner(s);
        if (s.wait == WaitKind::Routine) LeaveWaitedRoutine(s);
        if (s.wait == WaitKind::GameSeconds || s.wait == WaitKind::RealSeconds) ++m_StaleTimers;
        DropStep(s);
    }
    if (s.running || s.finishing) return;  // ends once its current step returns
    if (m_CurrentStep == static_cast<uint32_t>(s.id & kSlotMask) + 1) {
        m_CurrentStepStopped = true;  // stopped from inside its own per-frame step
        return;
    }
    s.finishing = true;
    if (s.handle) {
        // Destructors in the frame may call back in; the state is marked done by then.
        Routine::Handle h = s.handle;
        s.handle = {};
        h.destroy();
    }
    // Routines waiting on this one go on at once, in start order. The state stays until they
    // have, so a waiter stopped meanwhile can still leave the list.
    while (s.firstWaiter) {
        State* w = Find(s.firstWaiter);
        if (!w) break;
        s.firstWaiter = w->nextWaiter;
        w->nextWaiter = 0;
        if (!w->done && !w->running && w->wait == WaitKind::Routine && w->other == s.id) Resume(*w);
    }
    Release(s);
}

void RoutineScheduler::Suspend(detail::RoutineState& state, WaitKind kind, double amount, uint64_t other) {
    State* s = static_cast<State*>(&state);
    if (s->done) return;
    s->wait = kind;
    s->frame = Time::FrameCount();
    s->other = other;
    switch (kind) {
        // Frame times are floats: five frames of 0.02f sum to just under 0.1, so allow a hair of slack.
        case WaitKind::GameSeconds:
            s->until = Time::ElapsedTimeAsDouble() + amount - kWaitSlack;
            m_GameTimers.push_back({s->until, s->id});
            std::push_heap(m_GameTimers.begin(), m_GameTimers.end(), Later);
            break;
        case WaitKind::RealSeconds:
            s->until = Time::UnscaledElapsedTimeAsDouble() + amount - kWaitSlack;
            m_RealTimers.push_back({s->until, s->id});
            std::push_heap(m_RealTimers.begin(), m_RealTimers.end(), Later);
            break;
        case WaitKind::NextFrame: m_NextFrame.Push(s->id); break;
        case WaitKind::EndOfFrame:
            s->eofSerial = m_EofSerial;
            m_EndOfFrame.Push(s->id);
            break;
        case WaitKind::Routine: {
            State* o = Find(other);
            if (!o || o->done) break;  // Resume goes on at once
            // Sorted insert: waiters go on in start order; a routine rarely has more than one.
            uint64_t* link = &o->firstWaiter;
            while (*link && *link < s->id) {
                State* w = Find(*link);
                if (!w) break;
                link = &w->nextWaiter;
            }
            s->nextWaiter = *link;
            *link = s->id;
            break;
        }
        case WaitKind::None: break;
    }
}

Behaviour* RoutineScheduler::OwnerOf(uint64_t stateId) const {
    State* s = Find(stateId);
    return s ? s->owner.Get() : nullptr;
}

// ---- stopping ----

void RoutineScheduler::Stop(RoutineHandle handle) {
    State* s = Find(handle.id);
    if (!s || s->done) return;
    Finish(*s);
}

void RoutineScheduler::StopAll(const Behaviour* owner) {
    // Each finish unlinks the routine, so the list's head moves on; routines that waiters start on
    // this owner meanwhile are stopped too.
    while (OwnerEntry* e = FindOwner(owner)) Finish(SlotAt(e->head - 1));
}

void RoutineScheduler::StopEverything() {
    // Mark all first: frame destructors that call back in then find nothing to stop.
    std::vector<State*> live;
    for (uint32_t i = 0; i < m_SlotCount; ++i) {
        State& s = SlotAt(i);
        if (!s.id) continue;
        if (!s.done) {
            s.done = true;
            --m_Running;
        }
        s.firstWaiter = 0;
        live.push_back(&s);
    }
    // A routine whose step runs now is finished once that step returns.
    auto busy = [&](const State* s) {
        const bool stepping = m_CurrentStep == static_cast<uint32_t>(s->id & kSlotMask) + 1;
        if (stepping) m_CurrentStepStopped = true;
        return s->running || s->finishing || stepping;
    };
    m_Steps.clear();
    m_NewSteps.clear();
    m_DeadSteps = 0;
    for (State* s : live) {
        s->stepping = false;
        s->newStep = 0;
        if (busy(s) || !s->handle) continue;
        Routine::Handle h = s->handle;
        s->handle = {};
        h.destroy();
    }
    for (State* s : live)
        if (!busy(s)) Release(*s);
    m_Owners.assign(m_Owners.size(), OwnerEntry{});
    m_OwnerCount = 0;
    for (State* s : live) s->ownerPrev = s->ownerNext = 0;
    m_NextFrame.Clear();
    m_EndOfFrame.Clear();
    m_GameTimers.clear();
    m_RealTimers.clear();
    m_StaleTimers = 0;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    State* s = Find(handle.id);
    return s && !s->done;
}

// ---- passes ----

void RoutineScheduler::TakeDueTimers(std::vector<Timer>& heap, WaitKind kind, double now, int frame,
                                     std::vector<uint64_t>& due) {
    while (!heap.empty() && heap.front().until <= now) {
        std::pop_heap(heap.begin(), heap.end(), Later);
        const Timer t = heap.back();
        heap.pop_back();
        State* s = Find(t.id);
        if (!s || s->done || s->wait != kind) {
            if (m_StaleTimers) --m_StaleTimers;
            continue;
        }
        if (frame > s->frame) due.push_back(t.id);
        else m_Held.push_back(t);  // a wait begun in this frame ends in a later one
    }
    for (const Timer& t : m_Held) {
        heap.push_back(t);
        std::push_heap(heap.begin(), heap.end(), Later);
    }
    m_Held.clear();
}

void RoutineScheduler::DropStaleTimers(std::vector<Timer>& heap, WaitKind kind) {
    std::erase_if(heap, [&](const Timer& t) {
        const State* s = Find(t.id);
        return !s || s->done || s->wait != kind;
    });
    std::make_heap(heap.begin(), heap.end(), Later);
}

template <class Take, class Due>
void RoutineScheduler::ResumeInStartOrder(Take&& take, Due&& due, int frame) {
    // Routines suspending during the pass go into fresh queues: they wait for the next one.
    std::vector<uint64_t> walk = std::move(m_Walk), late = std::move(m_Late);
    take(walk, late);
    std::sort(late.begin(), late.end());
    size_t i = 0, j = 0, k = 0;
    for (;;) {
        const bool fromWalk = j == late.size() || (i < walk.size() && walk[i] < late[j]);
        const bool any = i < walk.size() || j < late.size();
        const uint64_t id = !any ? std::numeric_limits<uint64_t>::max() : fromWalk ? walk[i] : late[j];
        // Stepping routines started before this one take their turns first. The array does not
        // move during the pass: routines that begin stepping now go to m_NewSteps.
        if (frame >= 0)
            for (; k < m_Steps.size() && m_Steps[k].id < id; ++k) {
                TouchStep(k + kTouchAhead);
                RunStep(k, frame);
            }
        if (!any) break;
        if (fromWalk) ++i;
        else ++j;
        State* s = Find(id);
        if (!s || s->done || s->running || s->stepping || !due(id, *s)) continue;
        if (!s->owner) {
            Finish(*s);
            continue;
        }
        Resume(*s);
    }
    walk.clear();
    late.clear();
    m_Walk = std::move(walk);
    m_Late = std::move(late);
}

void RoutineScheduler::RunFramePass(int frame, double gameTime, double realTime) {
    // Stopped routines leave their timers behind; sweep them once they are half the heaps.
    if (m_StaleTimers > 64 && m_StaleTimers * 2 > m_GameTimers.size() + m_RealTimers.size()) {
        DropStaleTimers(m_GameTimers, WaitKind::GameSeconds);
        DropStaleTimers(m_RealTimers, WaitKind::RealSeconds);
        m_StaleTimers = 0;
    }
    SettleSteps();
    ResumeInStartOrder(
        [&](std::vector<uint64_t>& walk, std::vector<uint64_t>& late) {
            m_NextFrame.TakeInto(walk, late);
            TakeDueTimers(m_GameTimers, WaitKind::GameSeconds, gameTime, frame, late);
            TakeDueTimers(m_RealTimers, WaitKind::RealSeconds, realTime, frame, late);
        },
        [&](uint64_t id, const State& s) {
            if (s.wait == WaitKind::NextFrame && frame <= s.frame) {
                m_NextFrame.Push(id);  // suspended earlier in this frame
                return false;
            }
            return s.wait == WaitKind::NextFrame || s.wait == WaitKind::GameSeconds || s.wait == WaitKind::RealSeconds;
        },
        frame);
}

// ---- per-frame steps ----

void RoutineScheduler::SuspendStepping(detail::RoutineState& state, const StepEachFrame& wait) {
    State* s = static_cast<State*>(&state);
    if (s->done) return;
    s->wait = WaitKind::NextFrame;
    s->frame = Time::FrameCount();
    s->other = 0;
    s->stepping = true;
    s->stepSize = wait.packedSize;
    s->stepBack = wait.packedSize ? wait.context : nullptr;
    StepEntry& e = m_NewSteps.emplace_back();
    e.id = s->id;
    e.frame = s->frame;
    e.slot = static_cast<uint32_t>(s->id & kSlotMask);
    const Behaviour* owner = s->owner.Get();
    e.owner = owner ? owner->Cell() : nullptr;  // kept by s->owner while the entry lives
    if (wait.packedSize) {
        e.step = wait.step;
        std::memcpy(e.payload, wait.context, wait.packedSize);
        e.touch[0] = wait.touch[0];
        e.touch[1] = wait.touch[1];
    } else {
        e.step = &CallPointerStep;
        const PointerStep p{wait.step, wait.context};
        std::memcpy(e.payload, &p, sizeof p);
    }
    s->newStep = static_cast<uint32_t>(m_NewSteps.size());
}

void RoutineScheduler::DropStep(State& s) {
    if (!s.stepping) return;
    s.stepping = false;
    if (s.newStep) {
        m_NewSteps[s.newStep - 1].step = nullptr;
        s.newStep = 0;
        return;
    }
    // Ended entries keep their ids, so the array stays sorted.
    auto it = std::lower_bound(m_Steps.begin(), m_Steps.end(), s.id,
                               [](const StepEntry& e, uint64_t id) { return e.id < id; });
    if (it != m_Steps.end() && it->id == s.id && it->step) {
        it->step = nullptr;
        ++m_DeadSteps;
    }
}

void RoutineScheduler::SettleSteps() {
    const bool compact = m_DeadSteps * 4 > m_Steps.size();
    if (m_NewSteps.empty() && !compact) return;
    std::erase_if(m_NewSteps, [](const StepEntry& e) { return !e.step; });
    for (const StepEntry& e : m_NewSteps) SlotAt(e.slot).newStep = 0;
    auto byId = [](const StepEntry& a, const StepEntry& b) { return a.id < b.id; };
    if (!std::is_sorted(m_NewSteps.begin(), m_NewSteps.end(), byId))
        std::sort(m_NewSteps.begin(), m_NewSteps.end(), byId);
    if (!compact && (m_Steps.empty() || m_NewSteps.empty() || m_NewSteps.front().id > m_Steps.back().id)) {
        // The common case: routines that began stepping since are the newest.
        m_Steps.insert(m_Steps.end(), m_NewSteps.begin(), m_NewSteps.end());
    } else {
        m_StepScratch.clear();
        m_StepScratch.reserve(m_Steps.size() - m_DeadSteps + m_NewSteps.size());
        size_t a = 0, b = 0;
        while (a < m_Steps.size() || b < m_NewSteps.size()) {
            if (a < m_Steps.size() && !m_Steps[a].step) {
                ++a;
                continue;
            }
            const bool old = b == m_NewSteps.size() || (a < m_Steps.size() && m_Steps[a].id < m_NewSteps[b].id);
            m_StepScratch.push_back(old ? m_Steps[a++] : m_NewSteps[b++]);
        }
        m_Steps.swap(m_StepScratch);
        m_DeadSteps = 0;
    }
    m_NewSteps.clear();
}

void RoutineScheduler::TouchStep(size_t index) const {
    if (index >= m_Steps.size()) return;
    const StepEntry& e = m_Steps[index];
    for (const uint8_t at : e.touch) {
        if (at == StepEachFrame::kNoTouch) continue;
        uintptr_t p;
        std::memcpy(&p, e.payload + at, sizeof p);
        if (!p) continue;
        // Two lines: a target's fields may start past its first one.
        __builtin_prefetch(reinterpret_cast<const void*>(p));
        __builtin_prefetch(reinterpret_cast<const void*>(p + 64));
    }
}

void RoutineScheduler::RunStep(size_t index, int frame) {
    StepEntry& e = m_Steps[index];
    if (!e.step || e.frame >= frame) return;  // ended, or began stepping in this frame
    const uint32_t slot = e.slot;
    if (!e.owner || !e.owner->object) {
        Finish(SlotAt(slot));
        return;
    }
    m_CurrentStep = slot + 1;
    m_CurrentStepStopped = false;
    bool more = false;
    try {
        more = e.step(e.payload);
    } catch (...) {
        // As an exception inside the routine would: logged, and the routine ends.
        m_CurrentStep = 0;
        State& s = SlotAt(slot);
        s.handle.promise().unhandled_exception();
        Finish(s);
        return;
    }
    m_CurrentStep = 0;
    if (m_CurrentStepStopped) {  // stopped from inside its step
        Finish(SlotAt(slot));
        return;
    }
    if (more) return;
    // The step is over: the routine goes on in its turn, with its packed state back.
    State& s = SlotAt(slot);
    e.step = nullptr;
    ++m_DeadSteps;
    s.stepping = false;
    if (s.stepSize) std::memcpy(s.stepBack, e.payload, s.stepSize);
    Resume(s);
}

void RoutineScheduler::RunEndOfFramePass() {
    const uint64_t serial = ++m_EofSerial;
    ResumeInStartOrder([&](std::vector<uint64_t>& walk, std::vector<uint64_t>& late) { m_EndOfFrame.TakeInto(walk, late); },
                       [&](uint64_t id, const State& s) {
                           if (s.wait != WaitKind::EndOfFrame) return false;
                           if (s.eofSerial >= serial) {
                               m_EndOfFrame.Push(id);
                               return false;
                           }
                           return true;
                       });
}

}  // namespace fl
