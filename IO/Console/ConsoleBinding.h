#pragma once
// Declaring console commands.
//
// A module's registration function builds its command list one line per
// command; the argument and result types are deduced from the function:
//
//   io::ConsoleCommandBuilder b(list);
//   b.object("Console", 2);
//   b.method("getReturnType", &getReturnType);             // free function
//   b.property("useRelativePaths", &getFlag, &setFlag);    // read / set
//
//   auto t = b.object("ObjectTemplate", 2, 1).on(&activeSimpleTemplate);
//   t.property("mass", &SimpleTemplate::getMass, &SimpleTemplate::setMass).range(0, 1000);
//   t.field("armor", &SimpleTemplate::m_armor);               // a data member
//
// on(getter) binds the commands that follow to the object the getter returns
// when the command runs; they are active while it returns one. Captureless
// lambdas are accepted as free functions.
//
// Only a small call adapter is generated per distinct signature; parsing and
// printing go through the type descriptions of ConsoleTypes.h, chosen by the
// type names declared here. A value type other than the built-in ones
// declares its name with QV_CONSOLE_TYPE_NAME and registers its description
// (registerConsoleType) before the first call of a command that uses it.

#include "IO/Console/ConsoleMethod.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <utility>

namespace math {
struct Vec2;
struct Vec3;
struct Vec4;
struct RandomDistribution;
} // namespace math

namespace io {

// The console type name of a C++ type.
template <class T>
struct ConsoleTypeName;

template <>
struct ConsoleTypeName<int> {
    static constexpr const char* value = "int";
};
template <>
struct ConsoleTypeName<unsigned int> {
    static constexpr const char* value = "U32";
};
template <>
struct ConsoleTypeName<float> {
    static constexpr const char* value = "float";
};
template <>
struct ConsoleTypeName<bool> {
    static constexpr const char* value = "bool";
};
template <>
struct ConsoleTypeName<std::string> {
    static constexpr const char* value = "std::string";
};
template <>
struct ConsoleTypeName<math::Vec2> {
    static constexpr const char* value = "Vec2";
};
template <>
struct ConsoleTypeName<math::Vec3> {
    static constexpr const char* value = "Vec3";
};
template <>
struct ConsoleTypeName<math::Vec4> {
    static constexpr const char* value = "Vec4";
};
template <>
struct ConsoleTypeName<math::RandomDistribution> {
    static constexpr const char* value = "RandomDistribution";
};

} // namespace io

// Declares the console type name of a C++ type (at global scope).
#define QV_CONSOLE_TYPE_NAME(Type, Name)                                                                       \
    namespace io {                                                                                             \
    template <>                                                                                                \
    struct ConsoleTypeName<Type> {                                                                             \
        static constexpr const char* value = Name;                                                             \
    };                                                                                                         \
    }

namespace io {

class BoundConsoleMethod;

namespace binding {

// One call of a bound function.
struct Call {
    const void* function;         // the stored function or member pointer
    void* target;                 // the object of a member binding
    const void* const* arguments; // argument values (texts or parsed cells)
    void* result;                 // the result cell or text; null to drop it
};
using Thunk = void (*)(const Call&);
using TargetFunction = void (*)(); // a target getter, stored untyped
using TargetCaller = void* (*)(TargetFunction);

constexpr unsigned kFunctionBytes = 16;

struct Signature {
    const char* resultType = "void";
    unsigned char resultSize = 0;
    int argumentCount = 0;
    const char* argumentTypes[kMaxConsoleArguments] = {};
    unsigned char argumentSizes[kMaxConsoleArguments] = {};
};

struct Function {
    Thunk thunk = nullptr;
    alignas(8) unsigned char bytes[kFunctionBytes] = {};
    Signature signature;
};

// What one declaration line hands to the builder.
struct Binding {
    int kind = CMKMethod;
    const char* name = nullptr;
    Function get;       // the method, or the property's reader
    Function set;       // the property's setter
    Function shortForm; // the method's body for the line without its last arguments
};

template <class T>
using Plain = std::remove_cv_t<std::remove_reference_t<T>>;

template <class T>
constexpr unsigned char valueSize()
{
    if constexpr (std::is_same_v<T, std::string>) {
        return 0;
    } else {
        static_assert(std::is_trivially_copyable_v<T>, "console values are std::string or trivially copyable");
        static_assert(sizeof(T) <= 16, "console values fit 16 bytes");
        return static_cast<unsigned char>(sizeof(T));
    }
}

template <class A>
constexpr bool kValidParameter = !std::is_lvalue_reference_v<A> || std::is_const_v<std::remove_reference_t<A>>;

template <class R, class... A>
Signature makeSignature()
{
    static_assert(sizeof...(A) <= kMaxConsoleArguments, "at most 10 arguments");
    static_assert((kValidParameter<A> && ...), "console arguments are passed by value or const reference");
    Signature s;
    if constexpr (!std::is_void_v<R>) {
        s.resultType = ConsoleTypeName<Plain<R>>::value;
        s.resultSize = valueSize<Plain<R>>();
    }
    s.argumentCount = static_cast<int>(sizeof...(A));
    [[maybe_unused]] int i = 0;
    ((s.argumentTypes[i] = ConsoleTypeName<Plain<A>>::value, s.argumentSizes[i] = valueSize<Plain<A>>(), ++i), ...);
    return s;
}

template <class T>
struct Arg {
    static T get(const void* p)
    {
        T v;
        std::memcpy(static_cast<void*>(&v), p, sizeof(T));
        return v;
    }
};
template <>
struct Arg<std::string> {
    static const std::string& get(const void* p) { return *static_cast<const std::string*>(p); }
};

template <class T>
void storeResult(void* result, const T& value)
{
    if (result)
        std::memcpy(result, static_cast<const void*>(&value), sizeof(T));
}
inline void storeResult(void* result, const std::string& value)
{
    if (result)
        *static_cast<std::string*>(result) = value;
}
inline void storeResult(void* result, std::string&& value)
{
    if (result)
        *static_cast<std::string*>(result) = std::move(value);
}

// noexcept is dropped by deduction, so one adapter serves both forms.
template <class R, class... A>
auto plainFunction(R (*f)(A...))
{
    return f;
}
template <class R, class U, class... A>
auto plainMember(R (U::*f)(A...))
{
    return f;
}
template <class R, class U, class... A>
auto plainMember(R (U::*f)(A...) const)
{
    return f;
}

template <class T, class F>
struct Invoker;

template <class T, class R, class... A>
struct Invoker<T, R (*)(A...)> {
    using Fn = R (*)(A...);
    static Signature signature() { return makeSignature<R, A...>(); }
    static void call(const Call& c)
    {
        Fn f;
        std::memcpy(&f, c.function, sizeof(f));
        run(f, c, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static void run(Fn f, [[maybe_unused]] const Call& c, std::index_sequence<I...>)
    {
        if constexpr (std::is_void_v<R>)
            f(Arg<Plain<A>>::get(c.arguments[I])...);
        else
            storeResult(c.result, f(Arg<Plain<A>>::get(c.arguments[I])...));
    }
};

template <class T, class M, class U, class R, class... A>
struct MemberInvoker {
    static_assert(!std::is_void_v<T>, "a member function needs a target: builder.on(getter)");
    static_assert(std::is_base_of_v<U, T>, "the member belongs to another class than the target");
    static Signature signature() { return makeSignature<R, A...>(); }
    static void call(const Call& c)
    {
        M f;
        std::memcpy(&f, c.function, sizeof(f));
        run(f, c, std::index_sequence_for<A...>{});
    }
    template <std::size_t... I>
    static void run(M f, [[maybe_unused]] const Call& c, std::index_sequence<I...>)
    {
        U* object = static_cast<T*>(c.target);
        if constexpr (std::is_void_v<R>)
            (object->*f)(Arg<Plain<A>>::get(c.arguments[I])...);
        else
            storeResult(c.result, (object->*f)(Arg<Plain<A>>::get(c.arguments[I])...));
    }
};

template <class T, class R, class U, class... A>
struct Invoker<T, R (U::*)(A...)> : MemberInvoker<T, R (U::*)(A...), U, R, A...> {};
template <class T, class R, class U, class... A>
struct Invoker<T, R (U::*)(A...) const> : MemberInvoker<T, R (U::*)(A...) const, U, R, A...> {};

template <class T, class U, class V>
struct FieldAccess {
    static_assert(std::is_base_of_v<U, T>, "the field belongs to another class than the target");
    static void get(const Call& c)
    {
        V U::*m;
        std::memcpy(&m, c.function, sizeof(m));
        U* object = static_cast<T*>(c.target);
        storeResult(c.result, object->*m);
    }
    static void set(const Call& c)
    {
        V U::*m;
        std::memcpy(&m, c.function, sizeof(m));
        U* object = static_cast<T*>(c.target);
        object->*m = Arg<V>::get(c.arguments[0]);
    }
};

template <class T>
void* callTarget(TargetFunction getter)
{
    return reinterpret_cast<T* (*)()>(getter)();
}

template <class T, class F>
Function bindFunction(F f)
{
    Function out;
    if constexpr (std::is_member_function_pointer_v<F>) {
        auto p = plainMember(f);
        using P = decltype(p);
        static_assert(sizeof(P) <= kFunctionBytes);
        out.thunk = &Invoker<T, P>::call;
        out.signature = Invoker<T, P>::signature();
        std::memcpy(out.bytes, &p, sizeof(P));
    } else {
        auto p = plainFunction(+f); // a captureless lambda becomes a function pointer
        using P = decltype(p);
        out.thunk = &Invoker<T, P>::call;
        out.signature = Invoker<T, P>::signature();
        std::memcpy(out.bytes, &p, sizeof(P));
    }
    return out;
}

} // namespace binding

// Options of the command just declared.
class ConsoleCommand {
public:
    explicit ConsoleCommand(BoundConsoleMethod* method) : m_method(method) {}

    // The last defaults.size() arguments may be left out; a missing one
    // reads its default text.
    ConsoleCommand& optional(std::initializer_list<const char*> defaults);
    // A range of the first argument (a number type): values outside are set
    // to the nearer bound before the body runs.
    ConsoleCommand& range(double minimum, double maximum);
    // A range of the first argument that is only reported (editors show it;
    // values outside are applied as given). The bounds are texts of the
    // argument's type, so vectors can have one.
    ConsoleCommand& reportedRange(const char* minimum, const char* maximum);
    // The step text reported for the value ("No Delta" without one).
    ConsoleCommand& delta(const char* text);
    // Properties and commands with a result are dynamic unless told otherwise.
    ConsoleCommand& dynamic(bool value);
    // The command is active only while the predicate says so.
    ConsoleCommand& activeWhen(bool (*predicate)());
    // Keep the object name as given to object() (default: its copy with the
    // first letter in lower case).
    ConsoleCommand& objectNameAsPassed();
    // A method that reports typeName as its result type to the console's
    // type queries but delivers no result: the function's answer is dropped
    // and nothing is printed.
    ConsoleCommand& declaredResult(const char* typeName);
    // Running the command ends the process (refused where the console
    // refuses such commands).
    ConsoleCommand& stopsProcess();
    // A property whose setter returns the value the property holds
    // afterwards: the write form answers it as the read form does.
    ConsoleCommand& writeAnswers();

    IConsoleMethod* get() const;

private:
    BoundConsoleMethod* m_method;
};

class ConsoleBuilderBase {
public:
    ConsoleMethodList& list() const { return *m_list; }

protected:
    ConsoleBuilderBase(ConsoleMethodList& list, binding::TargetFunction target, binding::TargetCaller targetCaller)
        : m_list(&list), m_target(target), m_targetCaller(targetCaller)
    {
    }
    void setObject(const char* name, int accessMask, int category) const;
    ConsoleCommand add(const binding::Binding& binding) const;
    // Checks a property's reader and setter agree on the value type.
    static void checkProperty(const char* name, const binding::Function& get, const binding::Function& set);
    // Checks a short form takes fewer arguments, the leading ones of the
    // full form, and answers the same type.
    static void checkShortForm(const char* name, const binding::Function& full, const binding::Function& shortForm);

    ConsoleMethodList* m_list;
    binding::TargetFunction m_target;
    binding::TargetCaller m_targetCaller;
};

// T is the class of the target object (void without one).
template <class T>
class ConsoleBuilder : public ConsoleBuilderBase {
public:
    explicit ConsoleBuilder(ConsoleMethodList& list) : ConsoleBuilderBase(list, nullptr, nullptr) {}
    ConsoleBuilder(ConsoleMethodList& list, binding::TargetFunction target, binding::TargetCaller caller)
        : ConsoleBuilderBase(list, target, caller)
    {
    }

    // The current object (ConsoleObjects::setCurrentObject): every command
    // declared after it takes its name, access mask and category.
    const ConsoleBuilder& object(const char* name, int accessMask, int category = 0) const
    {
        setObject(name, accessMask, category);
        return *this;
    }

    // Commands declared through the returned builder act on getter().
    template <class U>
    ConsoleBuilder<U> on(U* (*getter)()) const
    {
        return ConsoleBuilder<U>(*m_list, reinterpret_cast<binding::TargetFunction>(getter),
                                 &binding::callTarget<U>);
    }

    template <class F>
    ConsoleCommand method(const char* name, F function) const
    {
        binding::Binding b;
        b.kind = CMKMethod;
        b.name = name;
        b.get = binding::bindFunction<T>(function);
        return add(b);
    }

    // A method whose last arguments may be left out, with a body of its own
    // for the line without them: a line with shortForm's count of arguments
    // runs shortForm (which takes the leading arguments of function and
    // answers the same type), a line with all of them runs function.
    template <class F, class G>
    ConsoleCommand method(const char* name, F function, G shortForm) const
    {
        binding::Binding b;
        b.kind = CMKMethod;
        b.name = name;
        b.get = binding::bindFunction<T>(function);
        b.shortForm = binding::bindFunction<T>(shortForm);
        checkShortForm(name, b.get, b.shortForm);
        return add(b);
    }

    template <class G, class S>
    ConsoleCommand property(const char* name, G getter, S setter) const
    {
        binding::Binding b;
        b.kind = CMKProperty;
        b.name = name;
        b.get = binding::bindFunction<T>(getter);
        b.set = binding::bindFunction<T>(setter);
        checkProperty(name, b.get, b.set);
        return add(b);
    }

    template <class G>
    ConsoleCommand readOnlyProperty(const char* name, G getter) const
    {
        binding::Binding b;
        b.kind = CMKReadOnlyProperty;
        b.name = name;
        b.get = binding::bindFunction<T>(getter);
        checkProperty(name, b.get, b.set);
        return add(b);
    }

    template <class S>
    ConsoleCommand writeOnlyProperty(const char* name, S setter) const
    {
        binding::Binding b;
        b.kind = CMKWriteOnlyProperty;
        b.name = name;
        b.set = binding::bindFunction<T>(setter);
        checkProperty(name, b.get, b.set);
        return add(b);
    }

    // A property over a data member of the target.
    template <class U, class V>
    ConsoleCommand field(const char* name, V U::*member) const
    {
        static_assert(!std::is_void_v<T>, "a field needs a target: builder.on(getter)");
        static_assert(sizeof(member) <= binding::kFunctionBytes);
        binding::Binding b;
        b.kind = CMKProperty;
        b.name = name;
        b.get.thunk = &binding::FieldAccess<T, U, V>::get;
        b.get.signature = binding::makeSignature<V>();
        std::memcpy(b.get.bytes, &member, sizeof(member));
        b.set.thunk = &binding::FieldAccess<T, U, V>::set;
        b.set.signature = binding::makeSignature<void, V>();
        std::memcpy(b.set.bytes, &member, sizeof(member));
        return add(b);
    }
};

using ConsoleCommandBuilder = ConsoleBuilder<void>;

// How an argument that does not parse is reported. The default handler logs
// it; the console installs one that adds the script's file and line.
using ConsoleArgumentWarningHandler = void (*)(const IConsoleMethod& method, int position, const std::string& text);
void setConsoleArgumentWarningHandler(ConsoleArgumentWarningHandler handler);
// The handler in use (to put it back after replacing it).
ConsoleArgumentWarningHandler consoleArgumentWarningHandler();
void reportConsoleArgumentWarning(const IConsoleMethod& method, int position, const std::string& text);
// The text of such a warning.
std::string consoleArgumentWarningText(const IConsoleMethod& method, int position, const std::string& text);

// Called by a bound function while its command runs: this call gives no
// result text (a refusal that answers nothing, as a void command would).
void declineConsoleResult();

} // namespace io
