#pragma once
// The root interface of every engine object.

namespace core {

constexpr int kIdRefCounted = 1;

class IRefCounted {
public:
    virtual int addRef() = 0;
    virtual int getRefCount() = 0;
    // Drops one reference; at zero the object destroys itself.
    virtual int release() = 0;
    // The object viewed as the asked interface, or null. Adds no reference.
    virtual void* queryInterface(int interfaceId) = 0;

protected:
    virtual ~IRefCounted() = default;
};

// The count every engine class keeps: derive from RefCounted<Interface> and
// implement queryInterface. A new object starts with one reference, owned by
// whoever created it; the last release deletes it.
template <class Interface>
class RefCounted : public Interface {
public:
    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override
    {
        const int count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }

protected:
    RefCounted() = default;
    ~RefCounted() override = default;
    // A counted object has one identity: never copied.
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    int m_refCount = 1;
};

} // namespace core
