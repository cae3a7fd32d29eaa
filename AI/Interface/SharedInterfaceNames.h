/*
 * Keeps one X-macro list from which an enum and a name table can both be generated, so that the
 * two cannot drift apart. A user passes a macro taking one name, and the list expands it for the
 * entries in order. With an enum that starts at 0, AimerHelper is 0, IQVTimer is 1 and
 * IAIAutoControllersManager, the last, is 28; the same number then indexes its text in an array
 * built from the list. Inserting, removing or moving an entry shifts the indices after it, so both
 * sides need to be built from the same list, and a side's own entries belong after the shared
 * ones.
 */
#pragma once
// The interfaces both the game and the AI library look up by name in the
// class manager's registry, in the order both sides keep them: each side's
// table starts with these entries, named as they are published.
//
// QV_AI_SHARED_INTERFACES(X) calls X(name) once for each, in that order.

#define QV_AI_SHARED_INTERFACES(X)                                                                                   \
    X(AimerHelper)                                                                                                   \
    X(IQVTimer)                                                                                                      \
    X(IAIInformationCourier)                                                                                         \
    X(IAIInformationEnvironmentModifiers)                                                                            \
    X(IAIPathfindingCourier)                                                                                         \
    X(IAITerrain)                                                                                                    \
    X(IAIGame)                                                                                                       \
    X(IAIGameEffector)                                                                                               \
    X(IAIObjectEnvironment)                                                                                          \
    X(IAIPhysics)                                                                                                    \
    X(IDPManager)                                                                                                    \
    X(IDPStaticCreator)                                                                                              \
    X(IDPAIObjectCreator)                                                                                            \
    X(IAISettings)                                                                                                   \
    X(IAISettingsModifier)                                                                                           \
    X(IAICollisionHandler)                                                                                           \
    X(IQVCollisionHandler)                                                                                           \
    X(IKitTemplateManager)                                                                                           \
    X(IAIPlayerFactory)                                                                                              \
    X(IInformationFactory)                                                                                           \
    X(IMapRenderer)                                                                                                  \
    X(IDebugRenderer)                                                                                                \
    X(IQVModuleCourier)                                                                                              \
    X(IQVCommander)                                                                                                  \
    X(IQVSquad)                                                                                                      \
    X(IQVRadioComm)                                                                                                  \
    X(IQVGraphCreator)                                                                                               \
    X(IAIMineManager)                                                                                                \
    X(IAIAutoControllersManager)

// Helpers for X: an enumerator, and the published name as text.
#define QV_AI_INTERFACE_ENUMERATOR(name) name,
// The # operator turns the argument into a string literal exactly as spelled, so X(IQVTimer)
// yields "IQVTimer" followed by a comma. Renaming an entry in the list therefore also changes the
// text used for the lookup, which has to match on both sides. The comma is part of the helper
// because the list puts nothing between its entries; the one left after the last entry is legal in
// an enum or a braced initialiser, and lets further entries follow directly.
#define QV_AI_INTERFACE_NAME(name) #name,
