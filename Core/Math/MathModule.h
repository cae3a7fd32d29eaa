#pragma once
// The math module: teaches the console the display names of the vector
// types. It registers no classes and no singletons.
//
// The console's type-alias registry sits above the math library, so the
// module is handed the function that registers one alias with it.

#include "Core/IModule.h"

namespace math {

// Registers typeName's display name alias.
using TypeAliasRegistrar = void (*)(const char* typeName, const char* alias);

class MathModule final : public core::RefCounted<core::IModule> {
public:
    explicit MathModule(TypeAliasRegistrar registrar);

    void* queryInterface(int interfaceId) override;
    void registerClasses(std::vector<core::ClassInfo>& classes) override;
    void registerSingletons(std::vector<core::SingletonInfo>& singletons) override;
    // Registers the nine aliases of kConsoleTypeAliases in their order.
    bool init() override;
    bool deinit() override;

private:
    TypeAliasRegistrar m_registrar;
};

} // namespace math
