#pragma once
// The skeleton a game template loads by file name and keeps with that name,
// so the template's save can write the name back. A second load replaces
// (and frees) the held skeleton; a file that cannot be read leaves none.

#include <memory>
#include <string>

namespace anim {
class Skeleton;
}

namespace game {

class TemplateSkeletonFile {
public:
    TemplateSkeletonFile();
    ~TemplateSkeletonFile();
    TemplateSkeletonFile(const TemplateSkeletonFile&) = delete;
    TemplateSkeletonFile& operator=(const TemplateSkeletonFile&) = delete;

    // False (and no skeleton held) when the file could not be read.
    bool load(const std::string& fileName);
    anim::Skeleton* get() const { return m_skeleton.get(); }
    // The file name of the held skeleton; empty without one.
    const std::string& getName() const { return m_name; }

private:
    std::unique_ptr<anim::Skeleton> m_skeleton;
    std::string m_name;
};

} // namespace game
