/*
 * Runs console commands that are declared as bindings, each a thunk with a signature of type names
 * and sizes. A builder creates the command and adds it to a list, and chained ConsoleCommand calls
 * then adjust it. At run time parseArgument() turns texts into cells, execute() chooses a bound
 * function by kind and argument count, and resultToString() writes out the kept result. Type names
 * are looked up in the type registry when first needed and then cached per command. The warning
 * handler and the flag for a declined result are shared by all these commands.
 */
#include "IO/Console/ConsoleBinding.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"

#include <cstring>
#include <memory>

namespace io {

namespace {

void defaultArgumentWarning(const IConsoleMethod& method, int position, const std::string& text)
{
    QV_LOG << consoleArgumentWarningText(method, position, text);
}

// Never null: it starts with the default, and setConsoleArgumentWarningHandler() replaces null by
// the default. That is why reporting calls it unchecked.
ConsoleArgumentWarningHandler g_argumentWarningHandler = &defaultArgumentWarning;

} // namespace

void setConsoleArgumentWarningHandler(ConsoleArgumentWarningHandler handler)
{
    g_argumentWarningHandler = handler ? handler : &defaultArgumentWarning;
}

ConsoleArgumentWarningHandler consoleArgumentWarningHandler()
{
    return g_argumentWarningHandler;
}

void reportConsoleArgumentWarning(const IConsoleMethod& method, int position, const std::string& text)
{
    g_argumentWarningHandler(method, position, text);
}

std::string consoleArgumentWarningText(const IConsoleMethod& method, int position, const std::string& text)
{
    std::string out = "Warning: argument ";
    appendConsoleInt(out, position);
    out += " of ";
    out += method.getObjectName();
    out += '.';
    out += method.getName();
    out += " is not a valid ";
    // Positions shown to the user count from 1, the type list from 0, so argument 1 has type 0.
    out += method.getArgumentType(position - 1);
    out += ": \"";
    out += text;
    out += "\"";
    return out;
}

// The command class every declaration line produces.
class BoundConsoleMethod final : public ConsoleMethod {
public:
    explicit BoundConsoleMethod(const binding::Binding& b, binding::TargetFunction target,
                                binding::TargetCaller targetCaller);

    void setOptional(std::initializer_list<const char*> defaults);
    void setRange(double minimum, double maximum);
    void setReportedRange(const char* minimum, const char* maximum);
    void setDelta(const char* text) { m_delta = text ? text : ""; m_hasDelta = text != nullptr; }
    void setDynamic(bool value) { m_isDynamic = value; }
    void setActiveWhen(bool (*predicate)()) { m_activeWhen = predicate; }
    // The constructor gave the base class the lower-case name; this puts back the spelling used in
    // the declaration.
    void setObjectNameAsPassed() { m_objectName = m_objectNameAsPassed; }
    void setStopsProcess() { m_stopsProcess = true; }
    void setWriteAnswers();
    void setDeclaredResult(const char* typeName)
    {
        if (m_kind != CMKMethod)
            return;
        // The type is only reported. Marking the result void makes execute() pass no result slot
        // and return nothing, whatever the bound function yields.
        m_returnType = typeName;
        m_resultIsVoid = true;
        m_resultIsText = false;
    }

protected:
    bool isActiveImpl() const override;
    const void* execute() override;
    void resultToString(std::string& out) const override;
    void parseArgument(int position, const std::string& text) override;
    bool hasRangeImpl() const override { return m_hasRange; }
    void getRangeValuesImpl(std::pair<const void*, const void*>& out) const override;
    void getDeltaImpl(std::string& out) const override;
    void getRangeImpl(std::pair<std::string, std::string>& out) const override;
    bool clampToRange(bool apply) override;

private:
    // Raw storage for one value of a type other than text. Cells are zeroed and copied as bytes,
    // so a type kept here has to allow that and fit in kConsoleCellSize.
    struct alignas(8) Cell {
        unsigned char bytes[kConsoleCellSize];
    };

    // The description of a declared type; looked up again while missing
    // (a module may register its type after declaring the command).
    const ConsoleType* resolve(const char* name, unsigned size, const ConsoleType*& cache) const;
    const ConsoleType* argumentType(int index) const
    {
        return resolve(m_argumentTypes[index], m_argumentSizes[index], m_argumentTypeInfo[index]);
    }
    bool readInto(int index, const std::string& text, bool report);
    void call(const binding::Function& f, void* target, void* result);

    // For a method this holds the full form and m_set goes unused by execute(); for a property it
    // is the reader and may have no thunk.
    binding::Function m_get;
    binding::Function m_set;
    binding::Function m_short;
    bool m_writeAnswers = false;
    binding::TargetFunction m_target;
    // Null when the command needs no target object; the bound function is then called with a null
    // target.
    binding::TargetCaller m_targetCaller;
    bool (*m_activeWhen)() = nullptr;
    const char* m_objectNameAsPassed;

    unsigned char m_argumentSizes[kMaxConsoleArguments] = {};
    unsigned char m_resultSize = 0;
    bool m_resultIsText = false;
    bool m_resultIsVoid = true;
    // Mutable because const functions such as resultToString() fill the cache on first use.
    mutable const ConsoleType* m_argumentTypeInfo[kMaxConsoleArguments] = {};
    mutable const ConsoleType* m_resultTypeInfo = nullptr;
    mutable bool m_reportedMissingType = false;

    // One cell per argument, allocated once. m_argumentValues keeps pointers into this array, so
    // it must not be replaced between parsing and execute().
    std::unique_ptr<Cell[]> m_cells;
    Cell m_result{};
    std::string m_resultText;
    // Default texts of optional arguments, indexed by position.
    std::unique_ptr<std::string[]> m_defaults;

    bool m_hasRange = false;
    // False for a range that is only shown to the user and not enforced.
    bool m_rangeClamps = true;
    Cell m_rangeMin{};
    Cell m_rangeMax{};
    bool m_hasDelta = false;
    std::string m_delta;
};

// Copies the current console object's name, access mask and category, so that object must be set
// before a command is created. Types and argument counts come from the binding's signatures.
BoundConsoleMethod::BoundConsoleMethod(const binding::Binding& b, binding::TargetFunction target,
                                       binding::TargetCaller targetCaller)
    : ConsoleMethod(currentConsoleObject().lowerName, b.name), m_get(b.get), m_set(b.set), m_short(b.shortForm),
      m_target(target),
      m_targetCaller(targetCaller), m_objectNameAsPassed(currentConsoleObject().name)
{
    const ConsoleCurrentObject& current = currentConsoleObject();
    m_kind = b.kind;
    m_accessMask = current.accessMask;
    m_category = static_cast<unsigned char>(current.category);
    m_hasResult = false;

    // The value type of a property comes from whichever half it has.
    const binding::Signature& sig = b.kind == CMKMethod ? b.get.signature : (b.get.thunk ? b.get.signature : b.set.signature);
    if (b.kind == CMKMethod) {
        m_returnType = sig.resultType;
        m_resultSize = sig.resultSize;
        m_minArguments = m_maxArguments = sig.argumentCount;
        // A short form lowers the minimum: a full form of three arguments with a short form of one
        // accepts 1 to 3.
        if (m_short.thunk)
            m_minArguments = m_short.signature.argumentCount;
        for (int i = 0; i < sig.argumentCount; ++i) {
            m_argumentTypes[i] = sig.argumentTypes[i];
            m_argumentSizes[i] = sig.argumentSizes[i];
        }
        m_isDynamic = std::strcmp(m_returnType, "void") != 0;
    } else {
        // A property without a reader takes its value type from the setter's argument instead.
        const char* valueType = b.get.thunk ? sig.resultType : sig.argumentTypes[0];
        const unsigned char valueSize = b.get.thunk ? sig.resultSize : sig.argumentSizes[0];
        m_returnType = valueType;
        m_resultSize = valueSize;
        m_minArguments = 0;
        m_maxArguments = b.kind == CMKReadOnlyProperty ? 0 : 1;
        if (m_maxArguments == 1) {
            m_argumentTypes[0] = valueType;
            m_argumentSizes[0] = valueSize;
        }
        m_isDynamic = true;
    }
    m_resultIsVoid = std::strcmp(m_returnType, "void") == 0;
    m_resultIsText = std::strcmp(m_returnType, "std::string") == 0;
    // Text arguments are handed to the bound function as std::string pointers, so only the other
    // types pass through a cell.
    for (int i = 0; i < m_maxArguments; ++i)
        m_argumentNeedsParsing[i] = std::strcmp(m_argumentTypes[i], "std::string") != 0;
    if (m_maxArguments > 0)
        m_cells.reset(new Cell[static_cast<std::size_t>(m_maxArguments)]());
}

// Accepts a type only if its size equals the one in the signature, since the bound function and
// the registered reader share the same cell bytes. Only success is cached, so a failed lookup is
// repeated on the next use, while the log entry appears once per command.
const ConsoleType* BoundConsoleMethod::resolve(const char* name, unsigned size, const ConsoleType*& cache) const
{
    if (cache)
        return cache;
    const ConsoleType* type = findConsoleType(name);
    if (type && type->size == size && type->read && type->write) {
        cache = type;
        return type;
    }
    if (!m_reportedMissingType) {
        m_reportedMissingType = true;
        QV_LOG << "Console command " << m_objectName << "." << m_name << ": the value type \"" << name
               << "\" is " << (type ? "not of the declared size" : "not registered");
    }
    return nullptr;
}

// The predicate is asked first and can switch the command off by itself. A command with a target
// also counts as inactive while no target exists.
bool BoundConsoleMethod::isActiveImpl() const
{
    if (m_activeWhen && !m_activeWhen())
        return false;
    if (m_targetCaller)
        return m_targetCaller(m_target) != nullptr;
    return true;
}

namespace {
// Set by declineConsoleResult while a bound function runs.
bool g_resultDeclined = false;
} // namespace

void BoundConsoleMethod::call(const binding::Function& f, void* target, void* result)
{
    binding::Call c{f.bytes, target, m_argumentValues, result};
    // Reset right before the function runs, so a decline left from elsewhere cannot suppress this
    // answer.
    g_resultDeclined = false;
    f.thunk(c);
}

bool BoundConsoleMethod::readInto(int index, const std::string& text, bool report)
{
    Cell& cell = m_cells[static_cast<std::size_t>(index)];
    // Every parse starts from the type's default, never the last call's value.
    std::memset(cell.bytes, 0, sizeof(cell.bytes));
    // The slot is set before parsing and even if parsing fails, so the bound function still gets a
    // pointer to a cell that was zeroed first.
    m_argumentValues[index] = cell.bytes;
    const ConsoleType* type = resolve(m_argumentTypes[index], m_argumentSizes[index], m_argumentTypeInfo[index]);
    const bool ok = type && type->read(*type, text, cell.bytes);
    if (!ok && report)
        reportConsoleArgumentWarning(*this, index + 1, text);
    return ok;
}

void BoundConsoleMethod::parseArgument(int position, const std::string& text)
{
    if (position < 1 || position > m_maxArguments)
        return;
    // A failed parse is only reported. It does not block the command: execute() goes on with what
    // the cell holds.
    readInto(position - 1, text, true);
}

// Picks the bound function by kind and argument count, and returns a pointer into this command's
// own result storage, which the next call overwrites. Null means nothing ran or there is no
// answer.
const void* BoundConsoleMethod::execute()
{
    m_hasResult = false;
    void* target = nullptr;
    // The target is fetched anew on every call because it may come and go; without one, nothing
    // runs.
    if (m_targetCaller) {
        target = m_targetCaller(m_target);
        if (!target)
            return nullptr;
    }
    // Text needs a real std::string to be assigned to, while other types are written into the raw
    // cell.
    void* result = m_resultIsText ? static_cast<void*>(&m_resultText) : static_cast<void*>(m_result.bytes);
    if (m_kind == CMKMethod) {
        if (m_argumentCount < m_minArguments || m_argumentCount > m_maxArguments)
            return nullptr;
        // The short form wins at exactly the minimum count. With a full form of three arguments
        // and a short one of one, a single argument runs m_short and three run m_get.
        if (m_short.thunk && m_argumentCount == m_minArguments) {
            call(m_short, target, m_resultIsVoid ? nullptr : result);
            m_hasResult = !m_resultIsVoid && !g_resultDeclined;
            g_resultDeclined = false;
            return m_hasResult ? result : nullptr;
        }
        // A count between a short form's and the full one without defaults
        // to fill the rest: nothing runs.
        if (m_argumentCount < m_maxArguments && !m_defaults)
            return nullptr;
        // Fills the arguments the caller left out: with one given out of three, indexes 1 and 2
        // take their defaults. No warning is reported, because these texts come from the
        // declaration and not from the caller. A text default is passed by pointer, without a
        // copy.
        for (int i = m_argumentCount; i < m_maxArguments; ++i) {
            const std::string& text = m_defaults[static_cast<std::size_t>(i)];
            if (m_argumentNeedsParsing[i])
                readInto(i, text, false);
            else
                m_argumentValues[i] = &text;
        }
        call(m_get, target, m_resultIsVoid ? nullptr : result);
        m_hasResult = !m_resultIsVoid && !g_resultDeclined;
        g_resultDeclined = false;
        return m_hasResult ? result : nullptr;
    }
    if (m_argumentCount == 0) {
        if (!m_get.thunk)
            return nullptr;
        call(m_get, target, result);
        m_hasResult = !g_resultDeclined;
        g_resultDeclined = false;
        return m_hasResult ? result : nullptr;
    }
    if (m_argumentCount == 1 && m_set.thunk) {
        // The setter's return value becomes the answer here. Otherwise it is called without a
        // result slot and the write answers nothing.
        if (m_writeAnswers) {
            call(m_set, target, result);
            m_hasResult = true;
            return result;
        }
        call(m_set, target, nullptr);
    }
    return nullptr;
}

// Demands equal type names because the setter's answer lands in the storage meant for the
// property's value and is later written out as m_returnType.
void BoundConsoleMethod::setWriteAnswers()
{
    if (m_kind != CMKProperty || !m_set.thunk || std::strcmp(m_set.signature.resultType, m_returnType) != 0) {
        QV_LOG << "Console command " << m_objectName << "." << m_name
               << ": only a property whose setter answers its value can answer a write";
        return;
    }
    m_writeAnswers = true;
}

void BoundConsoleMethod::resultToString(std::string& out) const
{
    out.clear();
    if (!m_hasResult)
        return;
    if (m_resultIsText) {
        out = m_resultText;
        return;
    }
    // If the type cannot be resolved, the text stays empty.
    if (const ConsoleType* type = resolve(m_returnType, m_resultSize, m_resultTypeInfo))
        type->write(*type, m_result.bytes, out);
}

void BoundConsoleMethod::setOptional(std::initializer_list<const char*> defaults)
{
    const int count = static_cast<int>(defaults.size());
    if (m_kind != CMKMethod || count > m_maxArguments) {
        QV_LOG << "Console command " << m_objectName << "." << m_name << ": more optional arguments than arguments";
        return;
    }
    // Sized for all arguments, not just the optional ones, so execute() can index it by argument
    // position.
    m_defaults.reset(new std::string[static_cast<std::size_t>(m_maxArguments)]);
    // Defaults belong to the last arguments. With four arguments and two defaults, i starts at 2:
    // the minimum becomes 2, and indexes 2 and 3 are filled.
    int i = m_maxArguments - count;
    m_minArguments = i;
    for (const char* text : defaults)
        m_defaults[static_cast<std::size_t>(i++)] = text ? text : "";
}

// Stores the bounds in the first argument's own type, so clamping compares like with like. The
// type is looked up right here and must already be registered, whereas a plain argument can wait
// until first use.
void BoundConsoleMethod::setRange(double minimum, double maximum)
{
    const ConsoleType* type = m_maxArguments > 0 && m_argumentNeedsParsing[0] ? argumentType(0) : nullptr;
    if (!type || !type->compare || !type->fromDouble) {
        QV_LOG << "Console command " << m_objectName << "." << m_name << ": a range needs a number argument";
        return;
    }
    type->fromDouble(minimum, m_rangeMin.bytes);
    type->fromDouble(maximum, m_rangeMax.bytes);
    m_hasRange = true;
}

// Reads the bounds with the type's own text reader, so the type needs neither compare nor
// fromDouble. Such a range is never used for clamping.
void BoundConsoleMethod::setReportedRange(const char* minimum, const char* maximum)
{
    const ConsoleType* type = m_maxArguments > 0 && m_argumentNeedsParsing[0] ? argumentType(0) : nullptr;
    if (!type || !type->read(*type, minimum, m_rangeMin.bytes) || !type->read(*type, maximum, m_rangeMax.bytes)) {
        QV_LOG << "Console command " << m_objectName << "." << m_name << ": the range texts do not parse";
        return;
    }
    m_hasRange = true;
    m_rangeClamps = false;
}

void BoundConsoleMethod::getRangeValuesImpl(std::pair<const void*, const void*>& out) const
{
    // The pointers lead into the command itself and are valid only as long as it exists.
    if (m_hasRange)
        out = {m_rangeMin.bytes, m_rangeMax.bytes};
    else
        out = {nullptr, nullptr};
}

void BoundConsoleMethod::getDeltaImpl(std::string& out) const
{
    if (m_hasDelta)
        out = m_delta;
    else
        out = "No Delta";
}

void BoundConsoleMethod::getRangeImpl(std::pair<std::string, std::string>& out) const
{
    out.first.clear();
    out.second.clear();
    if (!m_hasRange)
        return;
    // Needs no null check: m_hasRange is set only after this type was resolved, and the cached
    // entry is never dropped.
    const ConsoleType* type = argumentType(0);
    type->write(*type, m_rangeMin.bytes, out.first);
    type->write(*type, m_rangeMax.bytes, out.second);
}

// Changes the first argument's cell in place, and since the argument slot points at that cell, the
// bound function sees the new value. It therefore has to run after parsing and before execute().
// With a range of 0 to 10, a parsed 12 becomes 10. The return value is false whether or not
// something was changed.
bool BoundConsoleMethod::clampToRange(bool apply)
{
    // Without an argument the cell holds no value of this call, and a text argument has no value
    // in its cell at all.
    if (!m_hasRange || !m_rangeClamps || !apply || m_argumentCount < 1 || !m_argumentNeedsParsing[0])
        return false;
    const ConsoleType* type = argumentType(0);
    void* value = m_cells[0].bytes;
    if (type->compare(value, m_rangeMin.bytes) < 0)
        std::memcpy(value, m_rangeMin.bytes, kConsoleCellSize);
    else if (type->compare(value, m_rangeMax.bytes) > 0)
        std::memcpy(value, m_rangeMax.bytes, kConsoleCellSize);
    return false;
}

// --- declaration helpers -------------------------------------------------------

ConsoleCommand& ConsoleCommand::optional(std::initializer_list<const char*> defaults)
{
    m_method->setOptional(defaults);
    // Returning the same command lets one declaration chain several adjustments.
    return *this;
}

ConsoleCommand& ConsoleCommand::range(double minimum, double maximum)
{
    m_method->setRange(minimum, maximum);
    return *this;
}

ConsoleCommand& ConsoleCommand::reportedRange(const char* minimum, const char* maximum)
{
    m_method->setReportedRange(minimum, maximum);
    return *this;
}

ConsoleCommand& ConsoleCommand::delta(const char* text)
{
    m_method->setDelta(text);
    return *this;
}

ConsoleCommand& ConsoleCommand::dynamic(bool value)
{
    // Replaces the value the constructor derived from the kind and result type.
    m_method->setDynamic(value);
    return *this;
}

ConsoleCommand& ConsoleCommand::activeWhen(bool (*predicate)())
{
    m_method->setActiveWhen(predicate);
    return *this;
}

ConsoleCommand& ConsoleCommand::objectNameAsPassed()
{
    m_method->setObjectNameAsPassed();
    return *this;
}

ConsoleCommand& ConsoleCommand::declaredResult(const char* typeName)
{
    m_method->setDeclaredResult(typeName);
    return *this;
}

ConsoleCommand& ConsoleCommand::stopsProcess()
{
    m_method->setStopsProcess();
    return *this;
}

ConsoleCommand& ConsoleCommand::writeAnswers()
{
    m_method->setWriteAnswers();
    return *this;
}

IConsoleMethod* ConsoleCommand::get() const { return m_method; }

// Has to come before add(), because the command's constructor reads the current object.
void ConsoleBuilderBase::setObject(const char* name, int accessMask, int category) const
{
    ConsoleObjects::setCurrentObject(name, accessMask, category);
}

ConsoleCommand ConsoleBuilderBase::add(const binding::Binding& binding) const
{
    auto* method = new BoundConsoleMethod(binding, m_target, m_targetCaller);
    m_list->add(method);
    // The handle refers to the very command that is in the list, so later adjustments take effect
    // there.
    return ConsoleCommand(method);
}

// Checks the declared halves of a property and stops with an error if they do not fit together. A
// half without a thunk is skipped.
void ConsoleBuilderBase::checkProperty(const char* name, const binding::Function& get, const binding::Function& set)
{
    bool ok = true;
    if (get.thunk && get.signature.argumentCount != 0)
        ok = false;
    if (set.thunk && set.signature.argumentCount != 1)
        ok = false;
    // The constructor uses the reader's type for the setter's argument too, so a mismatch would
    // make the setter read a cell filled as another type.
    if (get.thunk && set.thunk && std::strcmp(get.signature.resultType, set.signature.argumentTypes[0]) != 0)
        ok = false;
    if (get.thunk && std::strcmp(get.signature.resultType, "void") == 0)
        ok = false;
    if (!ok)
        QV_ERROR_STOP << "Console property " << name << ": the reader takes no argument and returns the value, "
                      << "the setter takes the value";
}

// Arguments are parsed by the full form's types whichever form runs later, so the short form must
// match them from the front. For a full form taking (int, std::string), a short form taking (int)
// passes and one taking (std::string) does not.
void ConsoleBuilderBase::checkShortForm(const char* name, const binding::Function& full,
                                        const binding::Function& shortForm)
{
    const binding::Signature& f = full.signature;
    const binding::Signature& s = shortForm.signature;
    bool ok = s.argumentCount < f.argumentCount && std::strcmp(s.resultType, f.resultType) == 0;
    for (int i = 0; ok && i < s.argumentCount; ++i)
        ok = std::strcmp(s.argumentTypes[i], f.argumentTypes[i]) == 0;
    if (!ok)
        QV_ERROR_STOP << "Console method " << name << ": the short form takes the leading arguments of the full "
                      << "form and answers the same type";
}

// Works only from inside a bound function: call() clears the flag before the function starts, and
// execute() looks at it right after the function returns.
void declineConsoleResult()
{
    g_resultDeclined = true;
}

} // namespace io
