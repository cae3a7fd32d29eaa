#pragma once
// A typed value cell that a behaviour pattern creates for the statements
// and conditions of one plan: they hold a pointer to it and read (or write)
// its current value at every step. A weapon variable holds the weapon
// record a plan works with; a count variable an integer.

namespace ai {

class WeaponInformation;

template <class T>
class PlanVariable {
public:
    PlanVariable() = default;
    explicit PlanVariable(const T& value) : m_value(value) {}

    const T& get() const { return m_value; }
    void set(const T& value) { m_value = value; }

private:
    T m_value{};
};

using WeaponVariable = PlanVariable<WeaponInformation*>;
using IntVariable = PlanVariable<int>;
using BoolVariable = PlanVariable<bool>;

} // namespace ai
