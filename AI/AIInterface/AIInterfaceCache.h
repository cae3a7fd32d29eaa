#pragma once
// The game's table of AI interface pointers, fetched by name from the class
// manager's simple-singleton registry. Every game-side user of an interface
// of the AI library reads it here and tests the entry for null: an entry is
// null while nothing is registered under its name.

#include "AI/Interface/SharedInterfaceNames.h"

#include <cstddef>

namespace ai {

class AIInterfaceCache {
public:
    // The first block, in fetch order.
    enum Name {
        QV_AI_SHARED_INTERFACES(QV_AI_INTERFACE_ENUMERATOR)
        kFirstBlockCount
    };
    // The second block, in fetch order (three names repeat the first block's).
    enum SecondName {
        IAIObjectUtils2,
        IDebugRenderer2,
        IDPAIObjectCreator2,
        IInformationFactory2,
        IAIEventCourier2,
        IAIPlayerCourier2,
        kSecondBlockCount
    };

    static const char* name(Name entry);
    static const char* name(SecondName entry);

    static void* get(Name entry) { return s_first[entry]; }
    static void* get(SecondName entry) { return s_second[entry]; }
    template <class T>
    static T* get(Name entry)
    {
        return static_cast<T*>(s_first[entry]);
    }
    template <class T>
    static T* get(SecondName entry)
    {
        return static_cast<T*>(s_second[entry]);
    }

    // The first block from the registry.
    static void fetchInterfaces();
    // Both blocks.
    static void fetchAll();
    // The AI library's updater (when registered) refetches the library's
    // table; then the game refetches its own.
    static void refreshBothSides();
    // Every entry null.
    static void clear();

private:
    static void* s_first[kFirstBlockCount];
    static void* s_second[kSecondBlockCount];
};

// Sets the global AI object pointer (game::getAIObject) to the simple
// singleton "AI", null when absent.
void fetchAIObject();

} // namespace ai
