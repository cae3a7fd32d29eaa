#pragma once
// The ObjectTemplate console commands of the template manager through which
// content scripts make and select templates (create, name, active,
// activeSafe), the console value type of template arguments, and the command
// lists of the world modules that own them.

namespace io {
class ConsoleMethodList;
}

namespace world {

class IObjectTemplate;

// A template argument or result: read from a template name (null when no
// template has that name), written as the name or "NoObjectTemplate".
struct TemplateProxy {
    IObjectTemplate* objectTemplate = nullptr;
};
// The result of ObjectTemplate.create: the template's address.
struct TemplatePointer {
    IObjectTemplate* objectTemplate = nullptr;
};

// The command lists of the world scene module and the world edit module.
io::ConsoleMethodList& worldSceneCommandList();
io::ConsoleMethodList& worldEditCommandList();

// The start-up registrations of the world modules: their commands and the
// value types the commands use. Once per process.
void runWorldStartupRegistrations();

} // namespace world
