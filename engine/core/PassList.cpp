/*
 * Keeps the sorted list steady while Run walks it: changes made during a pass are parked, as
 * pending entries or nulled slots, and settled when the outermost Run ends.
 */
#include "engine/core/PassList.h"

#include <algorithm>

namespace fl {

void PassList::Add(Behaviour* b, int order, uint64_t seq) {
    PassEntry e{b, order, seq};
    if (iterating > 0) {
        pending.push_back(e);
        return;
    }
    // Order 5, seq 2 lands after order 5, seq 1 and before order 6.
    auto it = std::upper_bound(entries.begin(), entries.end(), e, [](const PassEntry& a, const PassEntry& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    entries.insert(it, e);
}

void PassList::Remove(Behaviour* b) {
    for (auto& e : pending)
        if (e.behaviour == b) e.behaviour = nullptr;
    for (auto& e : entries) {
        if (e.behaviour == b) {
            e.behaviour = nullptr;
            holes = true;
            break;
        }
    }
    // Erasing during a pass would shift entries under Run's index, so Run compacts later.
    if (iterating == 0 && holes) Compact();
}

void PassList::Clear() {
    entries.clear();
    pending.clear();
    holes = false;
}

void PassList::Compact() {
    std::erase_if(entries, [](const PassEntry& e) { return e.behaviour == nullptr; });
    holes = false;
}

}  // namespace fl
