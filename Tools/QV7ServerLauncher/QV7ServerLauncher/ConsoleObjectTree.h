#pragma once
// The console-object property tree: an option tree filled from the
// answers of the launcher's console about one console object. One category
// row per category and one option item per set/get property, whose editor
// follows the property's type name; an edit sends the property's set
// command and a refresh reads every value back. A hook installed by the
// owner may veto, replace or take over each step (the settings page gives
// individual settings their own editors that way).

#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConsoleTreeTypes.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <map>
#include <memory>
#include <string>

namespace launcher {

class CSettingsDescTable;

class IConsoleObjectTree {
public:
    virtual ~IConsoleObjectTree() = default;
    virtual VivarUzuzedid::ISuperTreeItem* getCategoryItem(const std::string& name, bool create, int bitmapKey) = 0;
    virtual void addObjectProperties(const std::string& objectName, const std::string& overrideCategory,
                                     bool expandAll, bool clearFirst, bool objectNameAsCategory,
                                     bool useOverrideCategory, const std::string& categoryFilter) = 0;
    virtual void deleteAllItems() = 0;
    virtual void setPendingObject(const std::string& name) = 0;
    virtual VivarUzuzedid::ISuperTreeItem* addPropertyItem(const std::string& fullName, const std::string& types,
                                                           const std::string& value,
                                                           VivarUzuzedid::ISuperTreeItem* parent) = 0;
    virtual void refreshAllValues() = 0;
    virtual void setAllReadOnly(bool readOnly) = 0;
    virtual void setTreeOption(bool on) = 0;
    virtual void addPendingObject() = 0;
};

class CConsoleObjectTree : public VivarUzuzedid::CSuperTree, public IConsoleObjectTree {
    Q_OBJECT
public:
    static constexpr int kStateId = 100;
    static constexpr int kCategoryRowHeight = 26;
    static constexpr int kCategoryBitmap = 4;
    static constexpr int kComponentCategoryBitmap = 25;
    static constexpr int kCategoryFont = 3;
    static constexpr int kPropertyBitmap = 1;
    // An edited number is cut to this many characters before it is sent.
    static constexpr int kMaxNumberText = 32;

    explicit CConsoleObjectTree(QWidget* parent = nullptr);
    ~CConsoleObjectTree() override;

    VivarUzuzedid::ISuperTreeItem* getCategoryItem(const std::string& name, bool create, int bitmapKey) override;
    void addObjectProperties(const std::string& objectName, const std::string& overrideCategory, bool expandAll,
                             bool clearFirst, bool objectNameAsCategory, bool useOverrideCategory,
                             const std::string& categoryFilter) override;
    void deleteAllItems() override;
    void setPendingObject(const std::string& name) override { m_pendingObject = name; }
    VivarUzuzedid::ISuperTreeItem* addPropertyItem(const std::string& fullName, const std::string& types,
                                                   const std::string& value,
                                                   VivarUzuzedid::ISuperTreeItem* parent) override;
    void refreshAllValues() override;
    void setAllReadOnly(bool readOnly) override;
    void setTreeOption(bool on) override { m_treeOption = on; }
    void addPendingObject() override;

    // The owner calls it on the value-changed notification, then
    // refreshItemValue for the same item.
    void onItemValueChanged(VivarUzuzedid::ISuperTreeItem* item);
    void refreshItemValue(VivarUzuzedid::ISuperTreeItem* item);
    void refreshItemValues(VivarUzuzedid::ISuperTreeItem* item);
    // The selection changed: the information text follows it.
    void onItemSelected(VivarUzuzedid::ISuperTreeItem* item);

    // Fills a combo with an enumeration's names over the range "min max";
    // false when the range does not hold two integers.
    bool fillEnumCombo(VivarUzuzedid::ISuperTreeItem* item, const std::string& property, const std::string& value,
                       const std::string& range);

    static ConsoleTreeItemRecord* recordOf(const VivarUzuzedid::ISuperTreeItem* item);

    void setHook(ConsoleTreeHook hook) { m_hook = hook; }
    ConsoleTreeHook hook() const { return m_hook; }
    void setDescriptionTable(const CSettingsDescTable* table) { m_descriptions = table; }
    const std::string& pendingObject() const { return m_pendingObject; }
    bool treeOption() const { return m_treeOption; }
    static constexpr const char* kDefaultInfo = "[info]";
    // The information text shown when the selection has none of its own.
    void setDefaultInfoText(const std::string& text) { m_defaultInfo = text; }

private:
    void onNotify(int code, VivarUzuzedid::ISuperTreeItem* item);
    void setReadOnlyFrom(VivarUzuzedid::ISuperTreeItem* item, bool readOnly);

    ConsoleTreeHook m_hook = nullptr;
    const CSettingsDescTable* m_descriptions = nullptr;
    std::string m_pendingObject;
    std::string m_defaultInfo = kDefaultInfo;
    bool m_treeOption = false;
    std::map<const VivarUzuzedid::ISuperTreeItem*, std::unique_ptr<ConsoleTreeItemRecord>> m_records;
};

} // namespace launcher
