/*
 * Hands the vector types' display names to the console: init() walks the alias table and passes
 * each pair to the registrar given at construction, while the class and singleton hooks add
 * nothing.
 */
#include "Core/Math/MathModule.h"

#include "Core/Math/ConsoleTypes.h"

namespace math {

MathModule::MathModule(TypeAliasRegistrar registrar) : m_registrar(registrar) {}

void* MathModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

void MathModule::registerClasses(std::vector<core::ClassInfo>&) {}

void MathModule::registerSingletons(std::vector<core::SingletonInfo>&) {}

bool MathModule::init()
{
    // A null registrar registers nothing, and init() still succeeds.
    if (m_registrar) {
        for (const ConsoleTypeAlias& alias : kConsoleTypeAliases)
            m_registrar(alias.typeName, alias.alias);
    }
    return true;
}

bool MathModule::deinit()
{
    return true;
}

} // namespace math
