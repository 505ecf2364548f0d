#pragma once
// The behaviours that take part in one frame pass, sorted by (execution order, enable sequence).
// Removal during a pass leaves a hole that is compacted after it; additions during a pass join after it.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fl {

class Behaviour;

struct PassEntry {
    Behaviour* behaviour;
    int order;
    uint64_t seq;
};

class PassList {
public:
    void Add(Behaviour* b, int order, uint64_t seq);
    void Remove(Behaviour* b);
    // Calls f(Behaviour&) for every entry, in order.
    template <class F>
    void Run(F&& f);
    void Clear();

private:
    void Compact();

    std::vector<PassEntry> entries;
    std::vector<PassEntry> pending;  // added while the pass runs
    int iterating = 0;
    bool holes = false;
};

template <class F>
void PassList::Run(F&& f) {
    ++iterating;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Behaviour* b = entries[i].behaviour;
        if (b) f(*b);
    }
    if (--iterating == 0) {
        if (holes) Compact();
        if (!pending.empty()) {
            // Moving out first: Add() may not see a non-empty pending list while merging.
            for (auto& e : pending)
                if (e.behaviour) Add(e.behaviour, e.order, e.seq);
            pending.clear();
        }
    }
}

}  // namespace fl
