#pragma once
// A response curve that shapes the urgency of a bot's current behaviour
// over the seconds since it was chosen. Curves are shared: every behaviour
// built with a curve's name holds the same object, owned by the behaviour
// registry.
//
// The three kinds the scripts create clamp a negative result to 0; a result
// that is not a finite number (a pole of the inverse curve, an overflow)
// also answers 0, so an urgency scaled by a curve stays a number.

namespace ai {

class UrgencyCurve {
public:
    virtual ~UrgencyCurve() = default;
    virtual float evaluate(float x) const = 0;
};

// a, whatever x.
class UCConstant final : public UrgencyCurve {
public:
    explicit UCConstant(float a) : m_a(a) {}
    float evaluate(float x) const override;

private:
    float m_a;
};

// a·x + b.
class UCLinear final : public UrgencyCurve {
public:
    UCLinear(float a, float b) : m_a(a), m_b(b) {}
    float evaluate(float x) const override;

private:
    float m_a;
    float m_b;
};

// a / (c·x + b) + d.
class UCXInverse final : public UrgencyCurve {
public:
    UCXInverse(float a, float b, float c, float d) : m_a(a), m_b(b), m_c(c), m_d(d) {}
    float evaluate(float x) const override;

private:
    float m_a;
    float m_b;
    float m_c;
    float m_d;
};

} // namespace ai
