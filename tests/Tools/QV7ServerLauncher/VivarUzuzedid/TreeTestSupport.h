#pragma once
// What the option tree tests share: an owner window that records the
// key-downs it receives, a tree made inside it that records every
// notification (answered with a value the test chooses), and an option
// item that records when its editor is destroyed.

#include "VivarTestSupport.h"

#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperOptionTreeItem.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTree.h"
#include "Tools/QV7ServerLauncher/VivarUzuzedid/SuperTreeList.h"

#include <QKeyEvent>
#include <QWidget>

#include <utility>
#include <vector>

namespace vivartest {

using Note = std::pair<int, VivarUzuzedid::ISuperTreeItem*>;
// The code a LoggedItem writes into the notification log when its editor goes.
constexpr int EditorDestroyed = -1;

class KeyOwner : public QWidget {
public:
    std::vector<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
};

class LoggedItem : public VivarUzuzedid::SuperOptionTreeItem {
public:
    explicit LoggedItem(std::vector<Note>& log) : m_log(log) {}
    void destroyEditor() override { m_log.emplace_back(EditorDestroyed, this); }

private:
    std::vector<Note>& m_log;
};

struct TreeFixture : AppFirst {
    // A tree of the given size (the list is 2 pixels smaller each way) in
    // a shown owner window.
    explicit TreeFixture(int width = 300, int height = 200, unsigned flags = 0)
    {
        owner.resize(width + 20, height + 20);
        tree = new VivarUzuzedid::CSuperTree(&owner);
        tree->create(0, QRect(0, 0, width, height), &owner, flags, 7);
        QObject::connect(tree, &VivarUzuzedid::CSuperTree::notify, tree,
                         [this](int code, VivarUzuzedid::ISuperTreeItem* item) {
                             notes.emplace_back(code, item);
                             tree->setNotifyAnswer(answer);
                         });
        owner.show();
    }

    VivarUzuzedid::CSuperTreeList& list() { return *tree->list(); }
    VivarUzuzedid::ISuperTreeItem* add(int kind, const QString& text,
                                       VivarUzuzedid::ISuperTreeItem* parent = nullptr, unsigned flags = 0)
    {
        VivarUzuzedid::ISuperTreeItem* item = tree->createItem(kind, parent, flags);
        if (item)
            item->setText(text);
        return item;
    }
    // The codes recorded so far, and forgets them.
    std::vector<Note> take() { return std::exchange(notes, {}); }

    // Declared before the owner: the tree notifies while it is destroyed.
    std::vector<Note> notes;
    long answer = 0;
    KeyOwner owner;
    VivarUzuzedid::CSuperTree* tree = nullptr;
};

} // namespace vivartest
