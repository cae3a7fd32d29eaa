#pragma once
// Weak object handles: a small shared record that outlives its object and
// reads null once the object is released or reused through the object cache.

namespace world {

class IObject;

struct ObjectHandle {
    int refCount = 1;
    IObject* object = nullptr;

    // Drops one reference of the record (freed at 0). Returns the record,
    // or null when it was freed or was null.
    static ObjectHandle* release(ObjectHandle* handle);
    // target = source: the source gains a reference before the target's old
    // record loses one.
    static void assign(ObjectHandle*& target, ObjectHandle* source);
    // A new record with count 1 pointing at the object.
    static ObjectHandle* create(IObject* object);
};

// Holds one reference to a handle record; the form lists of handles keep.
class ObjectHandlePtr {
public:
    ObjectHandlePtr() = default;
    // Takes over a reference the caller owns (as getHandle hands out).
    explicit ObjectHandlePtr(ObjectHandle* adopted) : m_handle(adopted) {}
    ObjectHandlePtr(const ObjectHandlePtr& other) : m_handle(nullptr) { ObjectHandle::assign(m_handle, other.m_handle); }
    ObjectHandlePtr(ObjectHandlePtr&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    ObjectHandlePtr& operator=(const ObjectHandlePtr& other)
    {
        ObjectHandle::assign(m_handle, other.m_handle);
        return *this;
    }
    ObjectHandlePtr& operator=(ObjectHandlePtr&& other) noexcept
    {
        if (this != &other) {
            ObjectHandle::release(m_handle);
            m_handle = other.m_handle;
            other.m_handle = nullptr;
        }
        return *this;
    }
    ~ObjectHandlePtr() { ObjectHandle::release(m_handle); }

    // The object, or null once it is gone.
    IObject* get() const { return m_handle ? m_handle->object : nullptr; }
    ObjectHandle* record() const { return m_handle; }

private:
    ObjectHandle* m_handle = nullptr;
};

} // namespace world
