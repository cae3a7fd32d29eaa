#pragma once
// Console command objects.
//
// Every command a script, the server console or a program component calls by
// name is one IConsoleMethod: an object name, a command name, a kind, an
// access mask, declared argument and result type names and an invoke that
// runs the command on argument texts. Modules build their commands with the
// binder of ConsoleBinding.h into a ConsoleMethodList and hand the list to
// the registry (ConsoleObjects.h) in their init.

#include <string>
#include <utility>
#include <vector>

namespace io {

// Command kinds.
enum ConsoleMethodKind {
    CMKMethod = 0,            // an operation with its own argument list
    CMKProperty = 1,          // read with no argument, set with one
    CMKReadOnlyProperty = 2,  // read only
    CMKWriteOnlyProperty = 3, // set only
};

// At most this many arguments per command.
constexpr int kMaxConsoleArguments = 10;

class IConsoleMethod {
public:
    virtual ~IConsoleMethod() = default;

    // The reflected method behind an adapter; null for every ConsoleMethod.
    virtual void* getMethodObject() const = 0;
    virtual const char* getObjectName() const = 0;
    // May itself contain dots ("fire.roundsPerMinute").
    virtual const char* getName() const = 0;
    virtual int getKind() const = 0;
    virtual int getAccessMask() const = 0;
    virtual int getCategory() const = 0;
    virtual const char* getReturnType() const = 0;
    // The type name of argument index (0-based); "" outside the declared ones.
    virtual const char* getArgumentType(int index) const = 0;
    virtual int getMinArguments() const = 0;
    virtual int getMaxArguments() const = 0;
    virtual bool isActive() const = 0;
    virtual bool hasRange() const = 0;
    // Pointers to the minimum and maximum values (null without a range).
    virtual void getRangeValues(std::pair<const void*, const void*>& out) const = 0;
    virtual void getRange(std::pair<std::string, std::string>& out) const = 0;
    virtual void getDelta(std::string& out) const = 0;
    // The last call produced a result value.
    virtual bool hasResult() const = 0;
    virtual bool isDynamic() const = 0;
    // The kind is CMKProperty.
    virtual bool isSetGet() const = 0;
    virtual bool hasBundledType() const = 0;
    virtual void getTypeDescription(std::string& out) const = 0;
    // Runs the command on count argument texts and returns result, which
    // receives the result text (empty when the call produced no value).
    virtual std::string& invoke(std::string& result, const std::string* arguments, int count) = 0;
    // Running the command ends the process (the console can refuse such
    // commands for lines from outside).
    virtual bool stopsProcess() const { return false; }
};

// The base of every command: the fields of a command and the run of invoke
// (parse each argument that is not a text, clamp to the range, execute,
// write the result). Subclasses override the hooks.
class ConsoleMethod : public IConsoleMethod {
public:
    ConsoleMethod(const char* objectName, const char* name);

    void* getMethodObject() const override { return nullptr; }
    const char* getObjectName() const override { return m_objectName; }
    const char* getName() const override { return m_name; }
    int getKind() const override { return m_kind; }
    int getAccessMask() const override { return m_accessMask; }
    int getCategory() const override { return m_category; }
    const char* getReturnType() const override { return m_returnType; }
    const char* getArgumentType(int index) const override;
    int getMinArguments() const override { return m_minArguments; }
    int getMaxArguments() const override { return m_maxArguments; }
    bool isActive() const override { return isActiveImpl(); }
    bool hasRange() const override { return hasRangeImpl(); }
    void getRangeValues(std::pair<const void*, const void*>& out) const override { getRangeValuesImpl(out); }
    void getRange(std::pair<std::string, std::string>& out) const override { getRangeImpl(out); }
    void getDelta(std::string& out) const override { getDeltaImpl(out); }
    bool hasResult() const override { return m_hasResult; }
    bool isDynamic() const override { return m_isDynamic; }
    bool isSetGet() const override { return m_kind == CMKProperty; }
    bool hasBundledType() const override { return hasBundledTypeImpl(); }
    void getTypeDescription(std::string& out) const override { getTypeDescriptionImpl(out); }
    std::string& invoke(std::string& result, const std::string* arguments, int count) override;
    bool stopsProcess() const override { return m_stopsProcess; }

protected:
    virtual bool isActiveImpl() const { return false; }
    // Runs the body on m_argumentValues; returns the result value or null.
    virtual const void* execute() { return nullptr; }
    virtual void resultToString(std::string& out) const { out.clear(); }
    // Reads argument position (1-based) from text into its storage cell and
    // points m_argumentValues at it.
    virtual void parseArgument(int /*position*/, const std::string& /*text*/) {}
    virtual bool hasRangeImpl() const { return false; }
    virtual void getRangeValuesImpl(std::pair<const void*, const void*>& out) const { out = {nullptr, nullptr}; }
    virtual void getDeltaImpl(std::string& out) const { out = "No Delta"; }
    virtual void getRangeImpl(std::pair<std::string, std::string>& out) const { out = {}; }
    virtual bool clampToRange(bool /*apply*/) { return false; }
    virtual bool hasBundledTypeImpl() const { return false; }
    virtual void getTypeDescriptionImpl(std::string& out) const { out.clear(); }

    int m_kind = CMKMethod;
    const char* m_objectName;
    const char* m_name;
    int m_accessMask = 0;
    unsigned char m_category = 0;
    int m_minArguments = 0;
    int m_maxArguments = 0;
    int m_argumentCount = 0;
    // Per argument: the argument text itself (type "std::string") or the
    // parsed value.
    const void* m_argumentValues[kMaxConsoleArguments] = {};
    const char* m_returnType = "void";
    const char* m_argumentTypes[kMaxConsoleArguments] = {};
    // Set unless the argument type is "std::string".
    bool m_argumentNeedsParsing[kMaxConsoleArguments] = {};
    bool m_hasResult = false;
    bool m_isDynamic = false;
    bool m_stopsProcess = false;
};

// One module's commands, in the order they were built. The list owns them.
class ConsoleMethodList {
public:
    ConsoleMethodList() = default;
    ~ConsoleMethodList();
    ConsoleMethodList(const ConsoleMethodList&) = delete;
    ConsoleMethodList& operator=(const ConsoleMethodList&) = delete;

    // Takes ownership.
    void add(IConsoleMethod* method) { m_methods.push_back(method); }
    std::size_t size() const { return m_methods.size(); }
    IConsoleMethod* operator[](std::size_t i) const { return m_methods[i]; }
    std::vector<IConsoleMethod*>::const_iterator begin() const { return m_methods.begin(); }
    std::vector<IConsoleMethod*>::const_iterator end() const { return m_methods.end(); }

private:
    std::vector<IConsoleMethod*> m_methods;
};

} // namespace io
