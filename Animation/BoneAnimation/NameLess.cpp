/*
 * Names differing only in case are equivalent keys, as neither sorts first.
 */
#include "Animation/BoneAnimation/NameLess.h"

#include "Core/StringUtils.h"

namespace anim {

bool NameLess::operator()(const std::string& a, const std::string& b) const
{
    return core::compareNoCase(a, b) < 0;
}

} // namespace anim
