#pragma once
// The AI library's table of named interfaces: the game's and the library's
// own published ones, fetched by name from the class manager's registry of
// named objects. Every user reads an entry here and tests it for null: an
// entry is null while nothing is registered under its name. Refreshing asks
// the game's "QVSingletonServerUpdater" to re-read its pointers first.

#include "AI/Interface/SharedInterfaceNames.h"

namespace ai {

class IQVTimer;

class AIInterfaceTable {
public:
    enum Name {
        QV_AI_SHARED_INTERFACES(QV_AI_INTERFACE_ENUMERATOR)
        // Fetched after the others.
        IAIInformationEnvironment,
        IAIStrategicEnvironment,
        IDPDynamicCreator,
        kCount
    };

    static const char* name(Name entry);
    static void* get(Name entry) { return s_entries[entry]; }
    template <class T>
    static T* get(Name entry)
    {
        return static_cast<T*>(s_entries[entry]);
    }
    // The game's timer, null while none is registered.
    static ai::IQVTimer* timer() { return static_cast<ai::IQVTimer*>(s_entries[IQVTimer]); }

    // Every entry from the registry.
    static void fetch();
    // The game's updater (when registered) re-reads the game's pointers;
    // then every entry from the registry.
    static void refresh();
    // Every entry null.
    static void clear();

private:
    static void* s_entries[kCount];
};

} // namespace ai
