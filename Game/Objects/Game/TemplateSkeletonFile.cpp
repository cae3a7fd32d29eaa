/*
 * Loads into a temporary skeleton and keeps it, with its name, only on success.
 */
#include "Game/Objects/Game/TemplateSkeletonFile.h"

#include "Animation/BoneAnimation/Skeleton.h"

namespace game {

// Defined here because destroying the unique_ptr needs the complete Skeleton type.
TemplateSkeletonFile::TemplateSkeletonFile() = default;
TemplateSkeletonFile::~TemplateSkeletonFile() = default;

bool TemplateSkeletonFile::load(const std::string& fileName)
{
    m_skeleton.reset();
    m_name.clear();
    bool ok = false;
    auto skeleton = std::make_unique<anim::Skeleton>(fileName, ok);
    if (!ok)
        return false;
    m_skeleton = std::move(skeleton);
    m_name = fileName;
    return true;
}

} // namespace game
