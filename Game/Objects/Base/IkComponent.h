#pragma once
// The template component "Ik": inverse-kinematics targets for a left and a
// right limb (a position, a rotation and a pole vector each). Pure data: it
// makes no runtime part; soldiers read it from the object that carries it.

#include "Core/Math/Matrix.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

namespace world {

constexpr int kClassIdIkComponent = 50380;
constexpr int kFamilyIdIk = 50381;

class IkComponent final : public ITemplateComponent {
public:
    IkComponent();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    // Answers 1, 50379 and 50381; 923378943 gives its console-save part.
    void* queryInterface(int interfaceId) override;
    int getClassId() override { return kClassIdIkComponent; }
    int getFamilyId() override { return kFamilyIdIk; }
    core::IRefCounted* createRuntimeComponent() override { return nullptr; }
    void attachToObject(IObject*) override {}
    void detachFromObject(IObject*) override {}
    void setOwnerTemplate(IObjectTemplate*) override {}
    ITemplateComponent* castToClass(int classId) override;

    // Rotations are given and read as three angles in degrees (x/y/z); they
    // are kept as matrices.
    void setPositionLeft(const math::Vec3& value) { m_positionLeft = value; }
    math::Vec3 getPositionLeft() const { return m_positionLeft; }
    void setRotationLeft(const math::Vec3& degrees);
    math::Vec3 getRotationLeft() const;
    const math::Mat4& getRotationLeftMatrix() const { return m_rotationLeft; }
    void setPoleVectorLeft(const math::Vec3& value) { m_poleVectorLeft = value; }
    math::Vec3 getPoleVectorLeft() const { return m_poleVectorLeft; }
    void setPositionRight(const math::Vec3& value) { m_positionRight = value; }
    math::Vec3 getPositionRight() const { return m_positionRight; }
    void setRotationRight(const math::Vec3& degrees);
    math::Vec3 getRotationRight() const;
    const math::Mat4& getRotationRightMatrix() const { return m_rotationRight; }
    void setPoleVectorRight(const math::Vec3& value) { m_poleVectorRight = value; }
    math::Vec3 getPoleVectorRight() const { return m_poleVectorRight; }

    // The lines of the vectors that differ from 0/0/0; false when the stream
    // refuses bytes.
    bool saveConsoleLines(std::ostream& stream);

private:
    ~IkComponent() override;

    int m_refCount = 1;
    math::Vec3 m_positionLeft;
    math::Mat4 m_rotationLeft;
    math::Vec3 m_poleVectorLeft;
    math::Vec3 m_positionRight;
    math::Mat4 m_rotationRight;
    math::Vec3 m_poleVectorRight;
    ConsoleSaveableOf<IkComponent> m_consoleSaveable{*this};
};

} // namespace world
