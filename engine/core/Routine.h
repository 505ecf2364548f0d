#pragma once
// Resumable routines on C++20 coroutines.
//
//     fl::Routine Blink() {
//         co_await fl::WaitSeconds{0.5f};   // game time
//         co_await fl::WaitRealSeconds{1};  // unscaled time
//         co_await fl::WaitNextFrame{};
//         co_await fl::WaitEndOfFrame{};
//         co_await Other();                 // runs another routine and waits for it
//     }
//     RoutineHandle h = StartRoutine(Blink());
//
// A routine starts at once: its first part runs inside StartRoutine. It belongs to a behaviour and
// stops when that behaviour is destroyed or its object deactivated.
#include "engine/core/CoroutineHeader.h"
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "engine/core/Time.h"

namespace fl {

class Behaviour;
class RoutineScheduler;
struct StepEachFrame;
enum class WaitKind { None, GameSeconds, RealSeconds, NextFrame, EndOfFrame, Routine };

namespace detail {
struct LifeCell;
// What the awaiters see of the scheduler's record of one routine (the rest is the scheduler's).
struct RoutineState {
    uint64_t id = 0;  // 0 while the record is free
    WaitKind wait = WaitKind::None;
    int frame = 0;  // frame in which it suspended
    bool running = false;
    bool done = false;
    bool finishing = false;
};
}  // namespace detail

struct RoutineHandle {
    uint64_t id = 0;
    // True while the routine has not finished and was not stopped.
    bool IsRunning() const;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

class Routine {
public:
    struct promise_type {
        // Set when the scheduler adopts the routine: awaiters reach its record without a search.
        uint64_t stateId = 0;
        RoutineScheduler* scheduler = nullptr;
        detail::RoutineState* state = nullptr;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        // Suspended at first so the scheduler can adopt it, then resumed inside StartRoutine.
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
        // Frames come from free lists by size class, so starting a routine after others of its
        // size have ended does not reach the heap (plain new and delete under the address sanitiser).
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : m_Handle(h) {}
    Routine(Routine&& o) noexcept : m_Handle(o.m_Handle) { o.m_Handle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (m_Handle) m_Handle.destroy();
            m_Handle = o.m_Handle;
            o.m_Handle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_Handle) m_Handle.destroy();
    }

    Handle Release() {
        Handle h = m_Handle;
        m_Handle = {};
        return h;
    }
    bool Valid() const { return static_cast<bool>(m_Handle); }

    // co_await on a routine starts it under the awaiting routine's owner and waits for its end.
    struct Awaiter {
        Routine* routine;
        RoutineHandle child;
        bool await_ready();
        void await_suspend(std::coroutine_handle<promise_type> h);
        void await_resume() {}
    };
    Awaiter operator co_await() && { return Awaiter{this, {}}; }

private:
    Handle m_Handle;
};

template <WaitKind K>
struct TimedWait {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
using WaitSeconds = TimedWait<WaitKind::GameSeconds>;
using WaitRealSeconds = TimedWait<WaitKind::RealSeconds>;
using WaitNextFrame = TimedWait<WaitKind::NextFrame>;
using WaitEndOfFrame = TimedWait<WaitKind::EndOfFrame>;

// Waits for the next frame like WaitNextFrame, but from then on each frame pass calls
// `step(context)` in the routine's place, in its turn, instead of resuming it; the routine goes on
// in the pass in which `step` returns false. A plain per-frame update (thousands of tweens) then
// costs one call a frame rather than a resume and a suspend. `context` must outlive the wait (a
// local of the awaiting routine does).
//
// Packed(step, state) instead copies `state` (small, trivially copyable) into the scheduler's own
// array of steps, which each pass walks in order: `step` gets that copy, and the copy is written
// back to `state` before the routine goes on. Stepping then reads one contiguous array instead of
// a routine record, its frame and whatever the frame points to. `state` is stale while stepping.
// Up to two of the state's pointer members may be named as what each step reads first: the pass
// fetches what they point to a few steps ahead, so steps over scattered targets overlap their waits.
struct StepEachFrame {
    static constexpr size_t kPackedSize = 96;
    static constexpr uint8_t kNoTouch = 0xFF;
    bool (*step)(void*);
    void* context;
    uint32_t packedSize = 0;  // 0: `step` gets `context` itself
    uint8_t touch[2] = {kNoTouch, kNoTouch};  // offsets in the state of pointers read by each step

    template <class T, class... P>
    static StepEachFrame Packed(bool (*step)(void*), T& state, P* const&... reads) {
        static_assert(std::is_trivially_copyable_v<T>, "a packed step state is copied byte for byte");
        static_assert(sizeof(T) <= kPackedSize && alignof(T) <= 16, "a packed step state must fit its slot");
        static_assert(sizeof...(P) <= 2, "at most two pointers are fetched ahead");
        StepEachFrame w{step, &state, static_cast<uint32_t>(sizeof(T))};
        [[maybe_unused]] int i = 0;
        ((w.touch[i++] = OffsetIn(state, &reads)), ...);
        return w;
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}

private:
    // A member's offset, or none when the pointer does not lie inside the state.
    template <class T>
    static uint8_t OffsetIn(const T& state, const void* member) {
        const auto* base = reinterpret_cast<const unsigned char*>(&state);
        const auto* at = static_cast<const unsigned char*>(member);
        if (at < base || at + sizeof(void*) > base + sizeof(T)) return kNoTouch;
        return static_cast<uint8_t>(at - base);
    }
};

// co_await a handle: waits until that routine finishes or is stopped.
struct RoutineWait {
    RoutineHandle other;
    bool await_ready() const { return !other.IsRunning(); }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h);
    void await_resume() const noexcept {}
};
inline RoutineWait operator co_await(RoutineHandle h) { return RoutineWait{h}; }

// Runs every routine of the engine. Owned by the engine; passes are called from the frame loop.
//
// Every operation costs O(1) per routine it touches, however many routines run: a routine is found
// from its handle in constant time, each pass visits only the routines whose wait may end in it (one
// queue per kind of wait, a heap for timed waits), a routine's waiters are listed on it, and an
// owner's routines on the owner's entry. Within a pass routines go on in the order they started.
class RoutineScheduler {
public:
    RoutineScheduler();
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    RoutineHandle Start(Behaviour* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const Behaviour* owner);
    void StopEverything();
    bool IsRunning(RoutineHandle handle) const;
    size_t RunningCount() const { return m_Running; }

    // Frame passes: waits on frames and seconds after the frame updates; end-of-frame waits later.
    void RunFramePass(int frame, double gameTime, double realTime);
    void RunEndOfFramePass();

    // Used by the awaiters: records what the routine waits for.
    void Suspend(detail::RoutineState& s, WaitKind kind, double amount, uint64_t other);
    // The wait every running tween makes each frame, kept inline.
    void SuspendNextFrame(detail::RoutineState& s) {
        if (s.done) return;
        s.wait = WaitKind::NextFrame;
        s.frame = Time::FrameCount();
        m_NextFrame.Push(s.id);
    }
    // Used by StepEachFrame: from the next pass on, the routine's turn calls its step.
    void SuspendStepping(detail::RoutineState& s, const StepEachFrame& wait);
    Behaviour* OwnerOf(uint64_t stateId) const;

private:
    struct State;
    // One stepping routine in the packed array the frame pass walks, in start order.
    struct StepEntry {
        uint64_t id = 0;
        bool (*step)(void*) = nullptr;  // none once the routine ended or left its step
        detail::LifeCell* owner = nullptr;
        int frame = 0;  // frame in which it began stepping
        uint32_t slot = 0;
        uint8_t touch[2] = {StepEachFrame::kNoTouch, StepEachFrame::kNoTouch};
        alignas(16) unsigned char payload[StepEachFrame::kPackedSize];
    };
    struct Timer {
        double until;
        uint64_t id;
    };
    static bool Later(const Timer& a, const Timer& b) { return a.until > b.until; }
    struct OwnerEntry {
        const Behaviour* key = nullptr;
        uint32_t head = 0, tail = 0;  // slots + 1 of the first and last routine; 0 when none
    };
    // A wait queue kept in start order: ids that arrive in order are appended, the rest are sorted
    // in at the next pass (few: routines that went on outside the pass's order).
    struct Queue {
        std::vector<uint64_t> ordered, late;
        void Push(uint64_t id) {
            if (ordered.empty() || id > ordered.back()) ordered.push_back(id);
            else late.push_back(id);
        }
        void TakeInto(std::vector<uint64_t>& walk, std::vector<uint64_t>& late);
        void Clear();
    };

    State* Find(uint64_t id) const;
    State& SlotAt(uint32_t slot) const;
    State& Allocate();
    void Release(State& s);
    void Resume(State& s);
    void RunStep(size_t index, int frame);
    void TouchStep(size_t index) const;
    void DropStep(State& s);
    void SettleSteps();
    void Settle(State& s);
    void Finish(State& s);
    void LeaveWaitedRoutine(State& s);
    void LinkOwner(State& s);
    void UnlinkOwner(State& s);
    OwnerEntry* FindOwner(const Behaviour* key);
    OwnerEntry& AddOwner(const Behaviour* key);
    void RemoveOwner(OwnerEntry& e);
    void TakeDueTimers(std::vector<Timer>& heap, WaitKind kind, double now, int frame, std::vector<uint64_t>& due);
    void DropStaleTimers(std::vector<Timer>& heap, WaitKind kind);
    // Takes a pass's routines (take fills the walk in start order and the late ones unsorted),
    // then resumes, in start order, each live one that due(state) accepts.
    // With `frame` set, the packed steps take their turns too.
    template <class Take, class Due>
    void ResumeInStartOrder(Take&& take, Due&& due, int frame = -1);

    std::vector<std::unique_ptr<State[]>> m_Chunks;  // fixed-size blocks: states never move
    uint32_t m_SlotCount = 0;
    std::vector<uint32_t> m_FreeSlots;
    uint64_t m_NextSerial = 1;
    size_t m_Running = 0;
    uint64_t m_EofSerial = 0;

    Queue m_NextFrame, m_EndOfFrame;
    std::vector<Timer> m_GameTimers, m_RealTimers;  // min-heaps on `until`
    size_t m_StaleTimers = 0;
    // Scratch of the passes, kept for their capacity.
    std::vector<uint64_t> m_Walk, m_Late;
    std::vector<Timer> m_Held;

    // Stepping routines: m_Steps in start order (ended ones stay until the next compaction, so it
    // stays sorted for lookups), m_NewSteps since the last pass, merged in at the next one.
    std::vector<StepEntry> m_Steps, m_NewSteps, m_StepScratch;
    size_t m_DeadSteps = 0;
    uint32_t m_CurrentStep = 0;  // slot + 1 of the routine whose step runs now
    bool m_CurrentStepStopped = false;

    std::vector<OwnerEntry> m_Owners;  // open addressing, power-of-two size
    size_t m_OwnerCount = 0;
};

template <WaitKind K>
void TimedWait<K>::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    Routine::promise_type& p = h.promise();
    if (!p.scheduler) return;
    if constexpr (K == WaitKind::NextFrame) p.scheduler->SuspendNextFrame(*p.state);
    else p.scheduler->Suspend(*p.state, K, seconds, 0);
}

inline void StepEachFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    Routine::promise_type& p = h.promise();
    if (p.scheduler) p.scheduler->SuspendStepping(*p.state, *this);
}

inline void RoutineWait::await_suspend(std::coroutine_handle<Routine::promise_type> h) {
    Routine::promise_type& p = h.promise();
    if (p.scheduler) p.scheduler->Suspend(*p.state, WaitKind::Routine, 0, other.id);
}

}  // namespace fl
