#pragma once
// Object filters: small objects that select world objects for the spatial
// queries and tree walks, each holding a word of required object flags.

#include <cstdint>

namespace world {

class IObject;

class ObjectFilter {
public:
    explicit ObjectFilter(std::uint32_t requiredFlags = 0) : m_flags(requiredFlags) {}
    virtual ~ObjectFilter() = default;
    virtual bool test(IObject* object);
    // False when test rejects every object of the root's tree, so a query
    // need not gather that tree at all.
    virtual bool mayAcceptTreeOf(IObject* /*root*/) { return true; }
    virtual std::uint32_t getFlags() { return m_flags; }
    virtual void setFlags(std::uint32_t flags) { m_flags = flags; }

protected:
    // The flag part of every test: all required flags are set.
    bool testFlags(IObject* object) const;

    std::uint32_t m_flags;
};

using ObjectFlagFilter = ObjectFilter;

class ObjectFlagMaskFilter : public ObjectFilter {
public:
    ObjectFlagMaskFilter(std::uint32_t requiredFlags, std::uint32_t excludedFlags)
        : ObjectFilter(requiredFlags), m_excluded(excludedFlags)
    {
    }
    bool test(IObject* object) override;

private:
    std::uint32_t m_excluded;
};

class ExcludeRootFilter : public ObjectFilter {
public:
    ExcludeRootFilter(IObject* root, std::uint32_t requiredFlags) : ObjectFilter(requiredFlags), m_root(root) {}
    bool test(IObject* object) override;

private:
    IObject* m_root;
};

class ExcludeObjectFilter : public ObjectFilter {
public:
    ExcludeObjectFilter(IObject* excluded, std::uint32_t requiredFlags)
        : ObjectFilter(requiredFlags), m_object(excluded)
    {
    }
    bool test(IObject* object) override;

private:
    IObject* m_object;
};

class InterfaceFilter : public ObjectFilter {
public:
    InterfaceFilter(int interfaceId, std::uint32_t requiredFlags) : ObjectFilter(requiredFlags), m_interface(interfaceId)
    {
    }
    bool test(IObject* object) override;

protected:
    int m_interface;
};

class NotInterfaceFilter : public InterfaceFilter {
public:
    using InterfaceFilter::InterfaceFilter;
    bool test(IObject* object) override;
};

// Everything outside one object's tree, optionally without soldiers and
// without objects of water-physics materials.
class ExcludeTreeFilter : public ObjectFilter {
public:
    ExcludeTreeFilter(IObject* object, bool excludeSoldiers, std::uint32_t requiredFlags)
        : ObjectFilter(requiredFlags), m_object(object), m_excludeSoldiers(excludeSoldiers)
    {
    }
    bool test(IObject* object) override;

private:
    IObject* m_object;
    bool m_excludeSoldiers;
};

class ExcludeRootSoldierFilter : public ObjectFilter {
public:
    ExcludeRootSoldierFilter(IObject* root, bool excludeSoldiers, std::uint32_t requiredFlags)
        : ObjectFilter(requiredFlags), m_root(root), m_excludeSoldiers(excludeSoldiers)
    {
    }
    bool test(IObject* object) override;
    bool mayAcceptTreeOf(IObject* root) override { return root != m_root; }

private:
    IObject* m_root;
    bool m_excludeSoldiers;
};

class ExcludeRootVehicleFilter : public ExcludeRootSoldierFilter {
public:
    using ExcludeRootSoldierFilter::ExcludeRootSoldierFilter;
    bool test(IObject* object) override;
    bool mayAcceptTreeOf(IObject* root) override;
};

class RootVehicleFilter : public ExcludeRootSoldierFilter {
public:
    using ExcludeRootSoldierFilter::ExcludeRootSoldierFilter;
    bool test(IObject* object) override;
};

} // namespace world
