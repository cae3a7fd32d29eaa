#pragma once
// The settings repository: seven independent typed stores of named values
// (int, float, U32, string, bool, Vec3, Vec4). Reading an absent name returns
// the caller's default and stores nothing. A plain store: it validates
// nothing and posts no events.

#include "Core/IRefCounted.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>

namespace core {

constexpr int kIdSettingsRepository = 40011;

class SettingsRepository : public RefCounted<IRefCounted> {
public:
    SettingsRepository();

    void* queryInterface(int interfaceId) override;

    virtual const int& getInt(const std::string& name, const int& defaultValue);
    virtual void setInt(const std::string& name, const int& value);
    virtual bool hasInt(const std::string& name);
    virtual int removeInt(const std::string& name);

    virtual const float& getFloat(const std::string& name, const float& defaultValue);
    virtual void setFloat(const std::string& name, const float& value);
    virtual bool hasFloat(const std::string& name);
    virtual int removeFloat(const std::string& name);

    virtual const std::uint32_t& getU32(const std::string& name, const std::uint32_t& defaultValue);
    virtual void setU32(const std::string& name, const std::uint32_t& value);
    virtual bool hasU32(const std::string& name);
    virtual int removeU32(const std::string& name);

    virtual const std::string& getString(const std::string& name, const std::string& defaultValue);
    virtual void setString(const std::string& name, const std::string& value);
    virtual bool hasString(const std::string& name);
    virtual int removeString(const std::string& name);

    virtual const bool& getBool(const std::string& name, const bool& defaultValue);
    virtual void setBool(const std::string& name, const bool& value);
    virtual bool hasBool(const std::string& name);
    virtual int removeBool(const std::string& name);

    virtual const math::Vec3& getVec3(const std::string& name, const math::Vec3& defaultValue);
    virtual void setVec3(const std::string& name, const math::Vec3& value);
    virtual bool hasVec3(const std::string& name);
    virtual int removeVec3(const std::string& name);

    virtual const math::Vec4& getVec4(const std::string& name, const math::Vec4& defaultValue);
    virtual void setVec4(const std::string& name, const math::Vec4& value);
    virtual bool hasVec4(const std::string& name);
    virtual int removeVec4(const std::string& name);

protected:
    ~SettingsRepository() override;

private:
    struct Stores;
    Stores* m_stores;
};

// A count that moves whenever any repository's value is set or removed and
// whenever a repository is made or released: a reader may keep a value it
// looked up for as long as the count and the repository stay the same.
std::uint64_t settingsChangeCount();

// The program's repository, published as the external singleton
// "SettingsRepostitory".
extern SettingsRepository* g_settingsRepository;

// Creates the repository into g_settingsRepository and publishes it through
// the class manager (when one exists). Returns the repository.
SettingsRepository* createSettingsRepository();

} // namespace core
