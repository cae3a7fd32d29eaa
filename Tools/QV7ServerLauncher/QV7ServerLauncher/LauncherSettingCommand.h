#pragma once
// A set/get console property of the launcher's settings: read with no
// argument, set with one through a setter that may refuse (its refusal text
// is the answer and the value stays). A number property may carry a range:
// a value outside it is set to the nearer bound, and the tree's editors ask
// for it.

#include "IO/Console/ConsoleMethod.h"

#include <functional>
#include <string>

namespace launcher {

enum class SettingKind { Bool, Int, Float, Text };

struct SettingCell {
    bool b = false;
    int i = 0;
    float f = 0.0f;
    std::string s;
};

class LauncherSettingCommand final : public io::ConsoleMethod {
public:
    using Getter = std::function<void(SettingCell&)>;
    // Empty text when the value was taken, else the refusal.
    using Setter = std::function<std::string(const SettingCell&)>;

    // Takes the console's current object (name, access mask, category).
    LauncherSettingCommand(const char* name, SettingKind kind, Getter get, Setter set);

    // A range of a number property (minimum, maximum).
    void setRange(double minimum, double maximum);
    // A whole-number property that the server's settings file writes as a
    // decimal ("%g", so large values with an exponent): its argument is
    // read in that form and cut to a whole number within the int range.
    void setReadsDecimalText(bool on) { m_readsDecimalText = on; }

    // A decimal value as such a property stores it.
    static int wholeNumberOf(double value);

protected:
    bool isActiveImpl() const override { return true; }
    const void* execute() override;
    void resultToString(std::string& out) const override;
    void parseArgument(int position, const std::string& text) override;
    bool hasRangeImpl() const override { return m_hasRange; }
    void getRangeImpl(std::pair<std::string, std::string>& out) const override;
    void getRangeValuesImpl(std::pair<const void*, const void*>& out) const override;
    bool clampToRange(bool apply) override;

private:
    std::string numberText(double value) const;

    SettingKind m_type;
    Getter m_get;
    Setter m_set;
    SettingCell m_value;
    std::string m_resultText;
    bool m_hasRange = false;
    bool m_readsDecimalText = false;
    double m_minimum = 0.0;
    double m_maximum = 0.0;
    SettingCell m_rangeMin;
    SettingCell m_rangeMax;
};

} // namespace launcher
