#pragma once
// Shared handles: a small counted record {count, object} that an object
// hands out on request and that reads null once the object is gone, so
// holders (such as queues of pending work) never touch a dead object.

namespace physics {

template <class T>
struct SharedHandle {
    int refCount = 1;
    T* object = nullptr;

    static SharedHandle* create(T* target)
    {
        auto* handle = new SharedHandle();
        handle->object = target;
        return handle;
    }
    // Drops one reference; the record is freed at 0.
    static void release(SharedHandle* handle)
    {
        if (handle && --handle->refCount == 0)
            delete handle;
    }
};

// Holds one counted reference to a handle record.
template <class T>
class SharedHandleRef {
public:
    SharedHandleRef() = default;
    // Adds a reference of its own.
    explicit SharedHandleRef(SharedHandle<T>* handle) : m_handle(handle)
    {
        if (m_handle)
            ++m_handle->refCount;
    }
    SharedHandleRef(const SharedHandleRef& other) : SharedHandleRef(other.m_handle) {}
    SharedHandleRef(SharedHandleRef&& other) noexcept : m_handle(other.m_handle) { other.m_handle = nullptr; }
    SharedHandleRef& operator=(SharedHandleRef other) noexcept
    {
        SharedHandle<T>* const old = m_handle;
        m_handle = other.m_handle;
        other.m_handle = old;
        return *this;
    }
    ~SharedHandleRef() { SharedHandle<T>::release(m_handle); }

    // The object, or null once it is gone.
    T* get() const { return m_handle ? m_handle->object : nullptr; }

private:
    SharedHandle<T>* m_handle = nullptr;
};

} // namespace physics
