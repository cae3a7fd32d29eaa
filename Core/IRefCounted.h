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

} // namespace core
