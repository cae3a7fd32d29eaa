#pragma once
// A sample option tree's rows, shared by the tree gallery and the tree
// benchmark: groups named "Group g", each with nine option items
// "setting g.k" whose values are g * 100 + k.

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"

#include <vector>

namespace vivartest {

// Adds the groups to the tree's root; returns them in order.
inline std::vector<VivarUzuzedid::ISuperTreeItem*> fillSampleTree(VivarUzuzedid::CSuperTree& tree, int groups,
                                                                  bool lastReadOnly)
{
    using namespace VivarUzuzedid;
    std::vector<ISuperTreeItem*> made;
    for (int g = 0; g < groups; ++g) {
        ISuperTreeItem* group = tree.createItem(KindPlain, nullptr, 0);
        group->setText(QStringLiteral("Group %1").arg(g));
        for (int k = 0; k < 9; ++k) {
            ISuperTreeItem* item = group->addChild(KindOption, QStringLiteral("setting %1.%2").arg(g).arg(k), k,
                                                   35, false, 0);
            item->setValue(QString::number(g * 100 + k));
            item->setReadOnly(lastReadOnly && k == 8);
        }
        made.push_back(group);
    }
    return made;
}

} // namespace vivartest
