#pragma once
// What every tween operation shares: the interface, the base class with its ease, and the common
// shape of an operation's routine (optional delay, one step per frame over `duration` seconds of
// game time, final write, completion callback).
//
// An operation is built (its start value is read from the target then), may get another
// `startValue`, and is run by starting Execute()'s routine on CoroutineInstance::Instance(). The
// routine shares ownership of its operation, so the operation lives as long as the routine runs;
// an operation that no shared_ptr owns is copied into its routine.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace OrvaneLibrary::Core {

class IOrvaneOperation {
public:
    virtual ~IOrvaneOperation() = default;
    // A new routine over this operation, not started yet; each call starts again from t = 0.
    virtual fl::Routine Execute() = 0;
};

class OrvaneOperation : public std::enable_shared_from_this<OrvaneOperation> {
public:
    // Elapsed fraction in, eased fraction out.
    using EaseMethod = std::function<float(float)>;
    // Completion callback, no arguments.
    using Callback = std::function<void()>;

protected:
    // An empty ease stands for EaseLinear.
    explicit OrvaneOperation(EaseMethod ease);
    OrvaneOperation(const OrvaneOperation&) = default;
    OrvaneOperation& operator=(const OrvaneOperation&) = default;
    ~OrvaneOperation() = default;

    EaseMethod easeMethod;

    // The next fraction of a step lasting `seconds` of game time. A length of 0 or less (or NaN)
    // would divide by zero or never end: such a step goes straight to 1.
    static float Advance(float t, float seconds) {
        if (!(seconds > 0.0f)) return 1.0f;
        return t + fl::Time::DeltaTime() / seconds;
    }

    // The eased fraction for t. The ease sees t limited to 1, so a last step whose fraction went
    // past 1 lands on the end instead of on what an ease does beyond it (out forms fall back below
    // 1 there). False, logged once per run, when the ease gives no finite number: the step then
    // writes nothing.
    bool EasedFraction(float t, float& e, bool& reported, const char* who) const {
        return EasedFraction(t, e, reported, who, nullptr);
    }
    // The same with the ease as a plain function when it is one (DirectEase): one indirect call
    // fewer per step.
    using DirectEaseFn = float (*)(float);
    DirectEaseFn DirectEase() const {
        const DirectEaseFn* f = easeMethod.template target<DirectEaseFn>();
        return f ? *f : nullptr;
    }
    bool EasedFraction(float t, float& e, bool& reported, const char* who, DirectEaseFn direct) const {
        const float x = t < 1.0f ? t : 1.0f;
        e = direct ? direct(x) : easeMethod(x);
        if (std::isfinite(e)) return true;
        if (!reported) ReportBadEase(who, e);
        reported = true;
        return false;
    }

    static void ReportBadEase(const char* who, float e);
    static void ReportTargetLost(const char* who);
    // True, with a warning, once the weak handle of a target tests false: the routine then ends
    // without its final value and without its callback.
    template <class Handle>
    static bool Gone(const Handle& target, const char* who) {
        if (target) return false;
        ReportTargetLost(who);
        return true;
    }

    // The routine runs on a shared owner of the operation.
    template <class T>
    static std::shared_ptr<T> Keep(T& op) {
        if (auto self = op.weak_from_this().lock()) return std::static_pointer_cast<T>(self);
        return std::make_shared<T>(op);
    }

    // Whether the operation's target is gone (warned once). An operation with more than one
    // possible target, or none at all, says so itself through TargetLive().
    template <class Op>
    static bool Lost(const Op& op) {
        if constexpr (requires { op.TargetLive(); }) {
            if (op.TargetLive()) return false;
            ReportTargetLost(Op::kName);
            return true;
        } else {
            return Gone(op.target, Op::kName);
        }
    }

    // What one run of the common routine carries from frame to frame.
    template <class Op>
    struct StepRun {
        Op* op;
        DirectEaseFn direct;
        float t = 0.0f;
        bool reported = false;
        bool lost = false;
    };

    // One pass of the routine's loop: false, with `lost` set, when the target is gone.
    template <class Op>
    static bool StepOnce(StepRun<Op>& r) {
        if (Lost(*r.op)) {
            r.lost = true;
            return false;
        }
        r.t = Advance(r.t, r.op->duration);
        float e = 0.0f;
        if (r.op->EasedFraction(r.t, e, r.reported, Op::kName, r.direct)) r.op->Step(e);
        return true;
    }
    // The frames after the first, called by the scheduler in the routine's place: true while the
    // loop goes on.
    template <class Op>
    static bool StepFrame(void* context) {
        auto& r = *static_cast<StepRun<Op>*>(context);
        return r.t < 1.0f && StepOnce(r);
    }

    // The common routine: Op provides target (or TargetLive()), delay, duration, OnComplete,
    // Step(e) and Finish() (the final write), and a name for log lines (kName). One step in each
    // frame while the fraction is below 1, the first at once (after the delay); the frame after the
    // last step writes the end value and calls back.
    template <class Op>
    static fl::Routine RunSteps(std::shared_ptr<Op> op) {
        if (op->delay > 0.0f) co_await fl::WaitSeconds{op->delay};
        StepRun<Op> run{op.get(), op->DirectEase()};
        if (!StepOnce(run)) co_return;
        co_await fl::StepEachFrame::Packed(&StepFrame<Op>, run);
        if (run.lost || Lost(*op)) co_return;
        op->Finish();
        if (op->OnComplete) op->OnComplete();
    }

    // What a run of a one-target operation carries from frame to frame, everything a step reads:
    // the scheduler keeps it in its packed array, so a step touches that array, the target's life
    // cell and the target, and the operation only for a callable ease or when `extra` says so (a
    // curve, say).
    template <class Op, class Target, class Value>
    struct ValueRun {
        fl::detail::LifeCell* cell;  // the target's; the operation's Ref keeps it
        Target* target;
        const Op* op;
        DirectEaseFn direct;
        Value from, to;
        float duration;
        float t = 0.0f;
        bool extra = false;
        bool reported = false;
        bool lost = false;
    };

    // One frame of a ValueRun, as StepFrame and StepOnce do it: false once the fraction reached 1,
    // or, with `lost` set, when the target is gone.
    template <class Op>
    static bool ValueStep(void* context) {
        auto& r = *static_cast<typename Op::Run*>(context);
        if (!(r.t < 1.0f)) return false;
        // A destroyed object has cut its cell, so the cell alone tells whether the target lives.
        if (!r.cell || !r.cell->object) {
            ReportTargetLost(Op::kName);
            r.lost = true;
            return false;
        }
        r.t = Advance(r.t, r.duration);
        const float x = r.t < 1.0f ? r.t : 1.0f;
        const float e = r.direct ? r.direct(x) : r.op->easeMethod(x);
        if (std::isfinite(e)) {
            Op::Write(r, e);
        } else {
            if (!r.reported) ReportBadEase(Op::kName, e);
            r.reported = true;
        }
        return true;
    }

    // The common routine of a one-target operation (ValueOperation): as RunSteps, with the
    // per-frame state packed. Op provides Write(run, e) and Finish(), and may set `extra`.
    template <class Op>
    static fl::Routine RunValueSteps(std::shared_ptr<Op> op) {
        if (op->delay > 0.0f) co_await fl::WaitSeconds{op->delay};
        typename Op::Run run = op->MakeRun();
        if (!ValueStep<Op>(&run)) co_return;
        co_await fl::StepEachFrame::Packed(&ValueStep<Op>, run, run.cell, run.target);
        if (run.lost || Lost(*op)) co_return;
        op->Finish();
        if (op->OnComplete) op->OnComplete();
    }
};

using EaseMethod = OrvaneOperation::EaseMethod;

}  // namespace OrvaneLibrary::Core
