#pragma once
// The curve option item: "..." in the value cell, edited in a 400 x 400
// pop-up curve editor; its value is the envelope text.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItemKinds.h"

namespace VivarUzuzedid {

class CSuperCurve;

class SuperOptionTreeItemCurve : public SuperOptionEditorItem {
public:
    static constexpr int PopupSize = 400;

    void createEditor(unsigned flags) override;
    bool beginEdit(bool* handled) override;
    bool endEdit() override;
    // Ignored while editing.
    void setValue(const QString& text) override;
    QString getValue() const override;

    void loadEnvelope();
    void saveEnvelope() const;
    CSuperCurve* curve() const { return m_curve; }
    const QString& envelope() const { return m_envelope; }

private:
    CSuperCurve* m_curve = nullptr;
    mutable QString m_envelope;
};

} // namespace VivarUzuzedid
