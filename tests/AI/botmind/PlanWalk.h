#pragma once
// Finding statements of one class in a built plan: every statement of the
// class, in print order, through combiners, wrappers, branches and loops.

#include "AI/AIBotActionPlan/BAPCombiner.h"
#include "AI/AIBotActionPlan/BAPIf.h"
#include "AI/AIBotActionPlan/BAPInfoWrapper.h"
#include "AI/AIBotActionPlan/BAPWhile.h"

#include <vector>

namespace ai::test {

template <class T>
void collect(BAPStatement* statement, std::vector<T*>& out)
{
    if (!statement)
        return;
    if (auto* found = dynamic_cast<T*>(statement))
        out.push_back(found);
    if (auto* wrapper = dynamic_cast<BAPInfoWrapper*>(statement))
        collect(wrapper->getWrapped(), out);
    else if (auto* combiner = dynamic_cast<BAPCombiner*>(statement))
        for (BAPStatement* child : combiner->getChildren())
            collect(child, out);
    else if (auto* branch = dynamic_cast<BAPIf*>(statement)) {
        collect(branch->getThen(), out);
        collect(branch->getElse(), out);
    } else if (auto* loop = dynamic_cast<BAPWhile*>(statement))
        collect(loop->getBody(), out);
}

template <class T>
std::vector<T*> all(BAPStatement* statement)
{
    std::vector<T*> out;
    collect(statement, out);
    return out;
}

} // namespace ai::test
