// Handlers that come and go (screens subscribing as they open and leaving as they close) must not
// touch the heap once the event has held that many before.
#define FL_ALLOCATION_COUNTER_SHARED
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Event.h"
#include "support/AllocationCounter.h"

namespace fl {
namespace {

struct Listener {
    std::vector<int>* log = nullptr;
    int id = 0;
    void On(int v) { log->push_back(id * 100 + v); }
};

TEST(EventAllocation, HandlersComingAndGoingReuseTheirStorage) {
    if (!test::AllocationCounter::Enabled()) GTEST_SKIP() << "allocations are not counted under the address sanitiser";
    std::vector<int> log;
    log.reserve(64);
    Listener listeners[12];
    for (int i = 0; i < 12; ++i) listeners[i] = {&log, i + 1};
    Event<int> event;
    int lambdaCalls = 0;
    auto round = [&] {
        for (auto& l : listeners) event.Add(&l, &Listener::On);
        const HandlerToken token = event.Add([&lambdaCalls](int) { ++lambdaCalls; });
        event.Invoke(1);
        // Leaving in another order than they came, as screens do.
        for (int i = 11; i >= 0; i -= 2) event.Remove(&listeners[i], &Listener::On);
        for (int i = 0; i < 12; i += 2) event.Remove(&listeners[i], &Listener::On);
        event.Remove(token);
    };
    // Warm-up: the deque's map grows a step or two as its window moves along, then only recentres.
    for (int r = 0; r < 3; ++r) round();
    log.clear();
    test::AllocationCounter::Start();
    for (int r = 0; r < 20; ++r) {
        round();
        if (r == 0) {
            EXPECT_EQ(log.size(), 12u);
        }
        log.clear();
    }
    EXPECT_EQ(test::AllocationCounter::Stop(), 0) << "heap allocations in 20 rounds of handlers coming and going";
    EXPECT_EQ(event.Count(), 0u);
    EXPECT_EQ(lambdaCalls, 23);

    // Still in the order they were added, after the churn.
    for (auto& l : listeners) event.Add(&l, &Listener::On);
    event.Invoke(2);
    ASSERT_EQ(log.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(log[i], (i + 1) * 100 + 2);
}

}  // namespace
}  // namespace fl
