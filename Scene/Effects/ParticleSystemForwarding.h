/*
 * Generates a setter and getter for each property by pasting its name after set and get, so
 * QV_PS_VALUE with float and SpeedFromParticle yields setSpeedFromParticle(float) and
 * getSpeedFromParticle(). The class must already declare both with the same signatures and have a
 * pointer-like m_definition in reach. The property name must also match the definition's own
 * methods, since the same pasted name is called there. The three macros differ in how the value
 * travels: by value, by const reference with an out parameter for reading, or as a std::string.
 * Macros ignore namespaces, so the expanding file must make the flags below visible.
 */
#pragma once
// Defining the forwarding accessors of the particle-system templates: the
// setter hands the value to the definition and then, unless the property
// says otherwise, refreshes it; without a definition it does nothing. The
// getter answers the definition's value, or the zero value of its type
// without one. Included by the templates' source files only.

#include "Scene/Effects/ParticleSystemManager.h"

namespace world::psforward {

// Passed as the last macro argument, where it becomes the condition around refresh. With it,
// setSpeedFromParticle(2.5f) first stores 2.5 in the definition and then refreshes; the order
// matters because refresh takes up the values set before it. The old value is not compared, so
// setting 2.5 twice refreshes twice, and setting five properties in a row refreshes five times.
constexpr bool kRefresh = true;
// Leaves out only the refresh: the setter still hands the value over, and the getter still reads
// it from the definition. A value set this way waits for the next refresh, for example the one
// made by a later setter that uses kRefresh. The flag has no effect on getters or on the case
// without a definition.
constexpr bool kNoRefresh = false;

} // namespace world::psforward

// A number or bool.
#define QV_PS_VALUE(Class, Type, Name, Refresh)                                                               \
    void Class::set##Name(Type value)                                                                         \
    {                                                                                                         \
        if (!m_definition)                                                                                    \
            return;                                                                                           \
        m_definition->set##Name(value);                                                                       \
        if (Refresh)                                                                                          \
            m_definition->refresh();                                                                          \
    }                                                                                                         \
    Type Class::get##Name() { return m_definition ? m_definition->get##Name() : Type{}; }

// A vector, graph or distribution, read from the definition through an out
// parameter.
#define QV_PS_OBJECT(Class, Type, Name, Refresh)                                                              \
    void Class::set##Name(const Type& value)                                                                  \
    {                                                                                                         \
        if (!m_definition)                                                                                    \
            return;                                                                                           \
        m_definition->set##Name(value);                                                                       \
        if (Refresh)                                                                                          \
            m_definition->refresh();                                                                          \
    }                                                                                                         \
    Type Class::get##Name()                                                                                   \
    {                                                                                                         \
        Type value{};                                                                                         \
        if (m_definition)                                                                                     \
            m_definition->get##Name(value);                                                                   \
        return value;                                                                                         \
    }

// A text.
#define QV_PS_TEXT(Class, Name, Refresh)                                                                      \
    void Class::set##Name(const std::string& value)                                                           \
    {                                                                                                         \
        if (!m_definition)                                                                                    \
            return;                                                                                           \
        m_definition->set##Name(value);                                                                       \
        if (Refresh)                                                                                          \
            m_definition->refresh();                                                                          \
    }                                                                                                         \
    std::string Class::get##Name() { return m_definition ? m_definition->get##Name() : std::string(); }
