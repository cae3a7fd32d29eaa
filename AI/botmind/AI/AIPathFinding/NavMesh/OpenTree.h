#pragma once
// The small sorted tier of a path search's open set: an unbalanced binary
// tree over open nodes keyed by f (equal f leave in the order they came)
// with its minimum cell at hand. Its cells come from a free list filled at
// construction; more are made only when the list runs dry, and none is
// freed before the tree is destroyed.

#include <cstdint>
#include <memory>
#include <vector>

namespace ai {

template <class Node>
class OpenTree {
public:
    explicit OpenTree(int capacity = 0) { reserveCells(capacity); }
    OpenTree(const OpenTree&) = delete;
    OpenTree& operator=(const OpenTree&) = delete;

    int size() const { return m_count; }
    bool empty() const { return m_count == 0; }
    int cellCount() const { return m_cellCount; }

    // Makes cells until the free list and the tree hold at least `count`.
    void reserveCells(int count)
    {
        if (count > m_cellCount)
            makeCells(count - m_cellCount);
    }

    void insert(Node* node)
    {
        Cell* cell = takeCell();
        cell->node = node;
        cell->left = cell->right = nullptr;
        if (!m_root) {
            cell->parent = nullptr;
            m_root = m_min = cell;
            ++m_count;
            return;
        }
        Cell* at = m_root;
        for (;;) {
            Cell*& child = node->f < at->node->f ? at->left : at->right;
            if (!child) {
                child = cell;
                cell->parent = at;
                break;
            }
            at = child;
        }
        if (node->f < m_min->node->f)
            m_min = cell;
        ++m_count;
    }

    Node* popMin()
    {
        Cell* cell = m_min;
        if (!cell)
            return nullptr;
        Node* node = cell->node;
        if (cell->right) {
            Cell* right = cell->right;
            right->parent = cell->parent;
            if (cell->parent)
                cell->parent->left = right;
            else
                m_root = right;
            while (right->left)
                right = right->left;
            m_min = right;
        } else if (cell->parent) {
            cell->parent->left = nullptr;
            m_min = cell->parent;
        } else {
            m_root = m_min = nullptr;
        }
        giveCell(cell);
        --m_count;
        return node;
    }

    // The tree's node with the id; null when none.
    Node* find(std::int32_t id) const
    {
        Cell* cell = findCell(m_root, id);
        return cell ? cell->node : nullptr;
    }

    // Takes the node with the id out of the tree; false when not there.
    bool remove(std::int32_t id)
    {
        if (!m_min)
            return false;
        if (m_min->node->id() == id) {
            popMin();
            return true;
        }
        Cell* cell = findCell(m_root, id);
        if (!cell)
            return false;
        Cell* replacement;
        if (cell->right) {
            replacement = cell->right;
            if (cell->left) {
                // Everything on the left sorts before everything on the
                // right: below the right subtree's leftmost cell.
                Cell* at = replacement;
                while (at->left)
                    at = at->left;
                at->left = cell->left;
                cell->left->parent = at;
            }
        } else {
            replacement = cell->left;
        }
        if (replacement)
            replacement->parent = cell->parent;
        if (!cell->parent)
            m_root = replacement;
        else if (cell->parent->left == cell)
            cell->parent->left = replacement;
        else
            cell->parent->right = replacement;
        giveCell(cell);
        --m_count;
        return true;
    }

    // Returns every cell to the free list.
    void clear()
    {
        while (popMin()) {
        }
    }

private:
    struct Cell {
        Node* node = nullptr;
        Cell* parent = nullptr;
        Cell* left = nullptr;
        Cell* right = nullptr;
    };

    static Cell* findCell(Cell* cell, std::int32_t id)
    {
        // Each cell, then its left subtree, then along its right side.
        for (; cell; cell = cell->right) {
            if (cell->node->id() == id)
                return cell;
            if (Cell* found = findCell(cell->left, id))
                return found;
        }
        return nullptr;
    }

    Cell* takeCell()
    {
        if (!m_free)
            makeCells(m_cellCount > 0 ? m_cellCount : 8);
        Cell* cell = m_free;
        m_free = cell->right;
        return cell;
    }
    void giveCell(Cell* cell)
    {
        cell->node = nullptr;
        cell->parent = cell->left = nullptr;
        cell->right = m_free;
        m_free = cell;
    }
    void makeCells(int count)
    {
        m_blocks.push_back(std::make_unique<Cell[]>(static_cast<std::size_t>(count)));
        Cell* cells = m_blocks.back().get();
        for (int i = count - 1; i >= 0; --i) {
            cells[i].right = m_free;
            m_free = &cells[i];
        }
        m_cellCount += count;
    }

    std::vector<std::unique_ptr<Cell[]>> m_blocks;
    Cell* m_free = nullptr;
    Cell* m_min = nullptr;
    Cell* m_root = nullptr;
    int m_count = 0;
    int m_cellCount = 0;
};

} // namespace ai
