#pragma once
// A response curve that shapes the urgency of a bot's current behaviour
// over the seconds since it was chosen. Curves are shared: every behaviour
// built with a curve's name holds the same object.

namespace ai {

class UrgencyCurve {
public:
    virtual ~UrgencyCurve() = default;
    virtual float evaluate(float x) const = 0;
};

} // namespace ai
