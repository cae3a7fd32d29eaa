#include "Game/Python/PythonApi.h"

#include "Game/Python/ObjectWrapper.h"

#include "Game/Python/PythonHost.h"

#include "Core/IRefCounted.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectHandle.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

const char* const kObjectTokenName = "host.ObjectToken";

namespace {

// The record an object keeps its wrapper in. It holds one reference to the
// wrapper, of the run that made it (dropped unreleased once that run is
// over), and the handle the wrapper was made for: once the object's handle
// is renewed (reuse through the object cache) the wrapper is not its any
// more.
class ObjectWrapperCacheRecord final : public core::RefCounted<core::IRefCounted> {
public:
    ObjectWrapperCacheRecord(PyRef wrapper, world::ObjectHandle* adoptedHandle)
        : m_wrapper(std::move(wrapper)), m_handle(adoptedHandle)
    {
    }
    void* queryInterface(int id) override
    {
        return id == 1 || id == kExtScriptWrapper ? static_cast<core::IRefCounted*>(this) : nullptr;
    }
    // The wrapper when it is of this run and of this life of the object.
    PyObject* wrapperFor(world::IObject* object) const
    {
        return m_handle.get() == object ? m_wrapper.get() : nullptr;
    }

private:
    ~ObjectWrapperCacheRecord() override = default;

    PyRef m_wrapper;
    world::ObjectHandlePtr m_handle;
};

void objectTokenDestroy(PyObject* capsule)
{
    auto* handle = static_cast<world::ObjectHandle*>(PyCapsule_GetPointer(capsule, kObjectTokenName));
    if (handle)
        world::ObjectHandle::release(handle);
    else
        PyErr_Clear();
}

ObjectWrapperCacheRecord* objectWrapperCacheOf(world::IObject* object)
{
    void* found = object->getExtension(kExtScriptWrapper, kExtScriptWrapper);
    return found ? static_cast<ObjectWrapperCacheRecord*>(static_cast<core::IRefCounted*>(found)) : nullptr;
}

void objectWrapperCollect(world::IObject* object, std::vector<world::IPlayer*>& players)
{
    // A disabled object and a soldier sitting in something are skipped with
    // everything below them.
    if ((object->getFlags() & world::OFIsDisabled) || (object->getParent() && world::isSoldier(object)))
        return;
    if (auto* control = static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))) {
        world::IPlayer* player = control->getOccupingPlayer();
        if (player && player->isAlive() && player->getIndex() >= 0 && player->getIndex() <= 255)
            players.push_back(player);
    }
    for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
        objectWrapperCollect(child, players);
}

} // namespace

world::IObject* livingObject(world::ObjectHandle* handle)
{
    world::IObject* object = handle ? handle->object : nullptr;
    return object && !object->isObjectDestroyed() ? object : nullptr;
}

PyObject* makeObjectToken(world::IObject* object)
{
    world::ObjectHandle* handle = object->getHandle();
    if (!handle)
        return nullptr;
    PyObject* token = PyCapsule_New(handle, kObjectTokenName, &objectTokenDestroy);
    if (!token)
        world::ObjectHandle::release(handle);
    return token;
}

world::ObjectHandle* objectTokenHandle(PyObject* token)
{
    if (!token || !PyCapsule_IsValid(token, kObjectTokenName))
        return nullptr;
    return static_cast<world::ObjectHandle*>(PyCapsule_GetPointer(token, kObjectTokenName));
}

PyObject* getObjectScriptWrapper(world::IObject* object)
{
    // 1. An object on its way out counts as gone.
    if (!object || object->isObjectDestroyed())
        Py_RETURN_NONE;
    // 2. The cached wrapper of this run and this life of the object.
    if (ObjectWrapperCacheRecord* cached = objectWrapperCacheOf(object)) {
        if (PyObject* wrapper = cached->wrapperFor(object)) {
            Py_INCREF(wrapper);
            return wrapper;
        }
    }
    PyObject* objectClass = PythonHost::getInstance().getObjectClass();
    if (!objectClass)
        Py_RETURN_NONE;
    // 3.
    PyRef token = PyRef::steal(makeObjectToken(object));
    // 4.
    PyRef wrapper = token ? PyRef::steal(PyObject_CallNoArgs(objectClass)) : PyRef();
    // 5.
    bool made = wrapper && bindObjectWrapperMethods(wrapper.get(), token.get(), object) &&
                PyObject_SetAttrString(wrapper.get(), "token", token.get()) == 0;
    if (made) {
        world::IObjectTemplate* objectTemplate = object->getTemplate();
        PyRef name = PyRef::steal(pythonText(objectTemplate ? objectTemplate->getName() : std::string()));
        made = name && PyObject_SetAttrString(wrapper.get(), "templateName", name.get()) == 0;
    }
    if (!made) {
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    // 6.
    auto* record = new ObjectWrapperCacheRecord(wrapper, object->getHandle());
    object->setExtension(kExtScriptWrapper, record);
    record->release();
    if (objectWrapperCacheOf(object) != record)
        Py_RETURN_NONE;
    Py_INCREF(wrapper.get());
    return wrapper.get();
}

void dropObjectScriptWrappers()
{
    if (!world::g_objectManager)
        return;
    std::vector<world::ObjectHandlePtr> holders;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        if (entry.second && objectWrapperCacheOf(entry.second))
            holders.emplace_back(entry.second->getHandle());
    }
    // Collected first, weakly: a wrapper that goes may run script code.
    for (const world::ObjectHandlePtr& handle : holders) {
        if (world::IObject* object = handle.get())
            object->setExtension(kExtScriptWrapper, nullptr);
    }
}

void collectOccupyingPlayers(world::IObject* object, std::vector<world::IPlayer*>& players)
{
    if (object)
        objectWrapperCollect(object, players);
}

} // namespace game
