#pragma once
// The process-wide registry of console commands ("MainConsoleObjects").
//
// Commands are found by the object name followed directly by the command
// name (no separator), without regard to case. Several commands may share a
// key; a lookup returns the first active one in order of registration. The
// registry does not own the commands: each module owns its list.

#include "IO/Console/ConsoleMethod.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace io {

class ConsoleObjects {
public:
    ConsoleObjects();
    ~ConsoleObjects();
    ConsoleObjects(const ConsoleObjects&) = delete;
    ConsoleObjects& operator=(const ConsoleObjects&) = delete;

    // Adds / removes every command of a module's list (always true).
    bool registerMethods(const ConsoleMethodList& list);
    bool unregisterMethods(const ConsoleMethodList& list);

    // The first active command registered under the key; null when none.
    IConsoleMethod* findActive(std::string_view key) const;
    // findActive(objectName + name), else a property reached through a
    // "get" or "set" prefix of the name; null when none.
    IConsoleMethod* findMethod(std::string_view objectName, std::string_view name) const;
    // Every registered command in order of registration.
    const std::vector<IConsoleMethod*>& getMethodList() const { return m_methodList; }

    // Display names of type names (case-insensitive). addTypeAlias keeps the
    // first display name of a type (false for a later one).
    bool addTypeAlias(const std::string& typeName, const std::string& displayName);
    bool lookupTypeAlias(const std::string& typeName, std::string& displayName) const;
    // The display name, or the type name itself when it has none.
    std::string resolveTypeAlias(const std::string& typeName) const;

    // The current-object state of the start-up registration: every command
    // built after this call takes over the object name, access mask and
    // category.
    static void setCurrentObject(const char* objectName, int accessMask, int category);

private:
    class Index;
    class AliasTable;

    IConsoleMethod* findActive(std::string_view first, std::string_view second) const;

    std::unique_ptr<Index> m_methods;
    std::unique_ptr<AliasTable> m_typeAliases;
    std::vector<IConsoleMethod*> m_methodList;
};

// The current-object state set by ConsoleObjects::setCurrentObject.
struct ConsoleCurrentObject {
    const char* name = "";      // as passed
    const char* lowerName = ""; // a copy with its first letter in lower case
    int accessMask = 0;
    int category = 0;
};
const ConsoleCurrentObject& currentConsoleObject();

// The registry of the process; null until created.
extern ConsoleObjects* g_consoleObjects;

} // namespace io
