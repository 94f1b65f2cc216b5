/*
 * Turns passed deadlines into pending ticks, taken one at a time.
 */
#include "core/GameTimer.h"

#include <algorithm>

namespace gametimer {

Ticker::TimePoint Ticker::Advance(TimePoint now) {
    if (now < next) return next;
    // 31 ms past next, 31 / 15 + 1 = 3 deadlines are reached.
    const auto reached = (now - next) / period + 1;
    next += reached * period;
    pending = static_cast<int>(std::min<std::int64_t>(maximumPendingTicks, pending + reached));
    return next;
}

bool Ticker::Take() {
    if (pending == 0) return false;
    --pending;
    return true;
}

} // namespace gametimer
