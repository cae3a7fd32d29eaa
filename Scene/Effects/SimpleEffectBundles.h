#pragma once
// The effect bundles on a simple object template: the wheel's (type
// "WheelEffectBundle") and the air draft's ("AirDraftEffectBundle"), both
// with the effect properties block, and the ground's ("GroundEffectBundle"),
// without. The server keeps, answers and saves their values; they make no
// object, and no id but their own, the simple object's and the object
// template's casts to them.

#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Scene/Effects/EffectProperties.h"

#include <string>

namespace world {

constexpr int kClassIdWheelEffectBundle = kClassIdWheelEffectBundleTemplate;
constexpr int kClassIdAirDraftEffectBundle = 38021;
constexpr int kClassIdGroundEffectBundle = 38022;

class WheelEffectBundle final : public SimpleObjectTemplate, public EffectProperties {
public:
    WheelEffectBundle();

    int getClassId() override;
    void postCreate() override {}
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    bool save(std::ostream& stream) override { return saveConsoleLines(stream); }

    void setEmitDirectionZFromSpeedDof(bool value) { m_emitDirectionZFromSpeedDof = value; }
    bool getEmitDirectionZFromSpeedDof() const { return m_emitDirectionZFromSpeedDof; }

private:
    ~WheelEffectBundle() override;

    bool m_emitDirectionZFromSpeedDof = true;
};

class AirDraftEffectBundle final : public SimpleObjectTemplate, public EffectProperties {
public:
    AirDraftEffectBundle();

    int getClassId() override;
    void postCreate() override {}
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;
    bool save(std::ostream& stream) override { return saveConsoleLines(stream); }

    // Values the property commands read and write directly.
    std::string m_engineName;
    float m_engineInfluence = 0.0f;
    float m_startDistance = 0.0f;
    float m_maxDistance = 0.0f;
    bool m_alignEffectTransformation = false;

private:
    ~AirDraftEffectBundle() override;
};

class GroundEffectBundle final : public SimpleObjectTemplate {
public:
    GroundEffectBundle();

    int getClassId() override;
    void postCreate() override {}
    IObjectTemplate* castToClass(int classId) override;
    IObject* createObject() override;
    bool saveConsoleLines(std::ostream& stream) override;

    float m_maxTriggerDistance = 3.0f;
};

} // namespace world
