/*
 * Loads a bone hierarchy from a stream and turns the bones' local transforms into absolute ones.
 * read() checks the whole skeleton before it changes the object, then stores the locals, the bone
 * infos and the depths and runs computeBoneTransforms(). That pass walks the bones by index and
 * relies on the loader's rule that a parent has a lower index than its child. Overrides and IK
 * targets are set beforehand and act in the next pass, while setLocalsFromAbsolutes() goes the
 * other way. A copy shares the bone infos but needs its own pass to fill its absolutes.
 */
#include "Animation/BoneAnimation/Skeleton.h"

#include "Animation/BoneAnimation/BoneNameTable.h"
#include "Animation/BoneAnimation/TwoBoneIK.h"
#include "Core/DebugMessage.h"
#include "Core/StringUtils.h"
#include "IO/File/Stream.h"
#include "IO/File/StreamReading.h"
#include "Core/ByteStream.h"

#include <cmath>

namespace anim {

namespace {

// The largest skeleton file: the header and 256 bones with the longest names.
constexpr std::size_t kMaxFileBytes = 8 + Skeleton::kMaxBones * (2 + Skeleton::kMaxNameLength + 2 + 28);
// A bone whose (lower-case) name holds "mesh" places a mesh: its transform
// is not read.
bool isMeshBone(const std::string& name)
{
    // The search is case-sensitive, so the name has to be in lower case already.
    return name.find("mesh") != std::string::npos;
}

// The smallest bone record: an empty name, the parent and seven numbers.
constexpr std::size_t kMinBoneBytes = 2 + 2 + 28;

// Holds one bone as parsed, so that nothing reaches the skeleton until every record has passed.
struct BoneRecord {
    std::string name;
    std::int16_t parent = -1;
    float numbers[7] = {}; // rotation x, y, z, w, position x, y, z
};

} // namespace

Skeleton::Skeleton() = default;

Skeleton::~Skeleton() = default;

// Reads from the given stream, or opens the file itself when there is none. The result comes back
// in ok, and a failed load leaves a skeleton without loaded bones.
Skeleton::Skeleton(const std::string& fileName, bool& ok, io::IStream* stream)
{
    ok = false;
    // Declared outside the branch because stream points into it until the end of the constructor.
    io::FileHandle file;
    if (!stream) {
        if (!file.open(fileName, io::FileOpenMode::OpenExisting, io::FileAccess::Read)) {
            QV_LOG << "Skeleton " << fileName << " could not be opened";
            return;
        }
        stream = file.get();
    }
    // The skeleton may begin in the middle of a shared stream, so the final seek counts from here.
    const std::uint32_t start = stream->getPosition();
    // At most the largest skeleton, read in pieces: the size the stream
    // declares is not trusted for the allocation, and what follows the
    // skeleton in a shared stream is not taken.
    std::vector<std::uint8_t> bytes;
    io::readUpTo(*stream, kMaxFileBytes, bytes);
    std::size_t used = 0;
    ok = read(fileName, bytes.data(), bytes.size(), used);
    // Whatever follows the skeleton is left to the stream's owner.
    stream->seek(io::SeekSet, static_cast<std::int32_t>(start + (ok ? used : bytes.size())));
}

// Parses into local records first and assigns members only once no error is left; a damaged file
// therefore leaves the object and used as they were. The first error found ends the parsing and is
// the one logged.
bool Skeleton::read(const std::string& fileName, const std::uint8_t* data, std::size_t size, std::size_t& used)
{
    core::ByteReader in(data, size);
    const char* error = nullptr;
    std::uint32_t version = 0, count = 0;
    std::vector<BoneRecord> records;
    if (!in.u32(version))
        error = "too short";
    else if (version != kFileVersion)
        error = "not version 2";
    else if (!in.u32(count))
        error = "too short";
    else if (count > static_cast<std::uint32_t>(kMaxBones))
        error = "more than 256 bones";
    else if (count * kMinBoneBytes > in.remaining())
        error = "bones missing";
    // By now count is at most 256 and the remaining bytes can hold that many smallest records of
    // 32 bytes, so a false count cannot cause a large allocation.
    if (!error)
        records.resize(count);
    for (std::uint32_t i = 0; !error && i < count; ++i) {
        BoneRecord& record = records[i];
        std::uint16_t nameLength = 0;
        if (!in.u16(nameLength)) {
            error = "too short";
            break;
        }
        if (nameLength > kMaxNameLength) {
            error = "a bone name over 256 bytes";
            break;
        }
        std::string name(nameLength, '\0');
        std::uint16_t parent = 0;
        if (!in.bytes(name.data(), nameLength) || !in.u16(parent)) {
            error = "too short";
            break;
        }
        // The name ends at its first zero byte, even when the stored length is greater.
        name.resize(name.find('\0') == std::string::npos ? name.size() : name.find('\0'));
        record.parent = static_cast<std::int16_t>(parent);
        // A parent must come before its child, and -1 marks a root. This rules out cycles, lets
        // the depth loop below end and lets one forward pass compute all absolutes. Bone 4, for
        // example, may have parent 3 but not 4 or 5.
        if (record.parent < -1 || record.parent >= static_cast<std::int32_t>(i)) {
            error = "a parent that is not below its bone";
            break;
        }
        // Trailing blanks and letter case are removed before the name is looked up, so names that
        // differ only in these share one index.
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
            name.pop_back();
        core::toLowerInPlace(name);
        // A mesh bone's numbers are ignored, whatever they hold.
        const bool mesh = isMeshBone(name);
        for (float& number : record.numbers) {
            if (!in.f32(number)) {
                error = "too short";
                break;
            }
            // The number has still been read, which keeps the reader in step with the next record.
            if (mesh)
                continue;
            if (!std::isfinite(number)) {
                error = "a number that is not finite";
                break;
            }
            // Applies to rotation and position alike: 0.0004 becomes 0, while -0.002 stays.
            if (std::fabs(number) < 0.001f)
                number = 0.0f;
        }
        record.name = std::move(name);
    }
    // Names enter the table only after all records have parsed, so a file with a damaged record
    // adds none.
    std::vector<std::int16_t> nameIndices(records.size(), -1);
    for (std::uint32_t i = 0; !error && i < records.size(); ++i) {
        nameIndices[i] = getOrAddBoneNameIndex(records[i].name);
        if (nameIndices[i] < 0)
            error = "the bone name table is full";
    }
    if (error) {
        QV_LOG << "Skeleton " << fileName << " is damaged (" << error << "); it was not loaded";
        return false;
    }

    m_boneCount = static_cast<int>(count);
    m_bones = std::vector<BoneTransform>(count);
    m_absolutes.assign(count, math::Mat4());
    // A new table is made rather than the old one refilled, because copies of this skeleton may
    // still share the old one.
    m_infos = std::make_shared<std::vector<BoneInfo>>(count);
    m_ownsInfos = true;
    std::vector<BoneInfo>& infos = *m_infos;
    for (std::uint32_t i = 0; i < count; ++i) {
        const BoneRecord& record = records[i];
        BoneInfo& info = infos[i];
        info.index = static_cast<std::int32_t>(i);
        info.nameIndex = nameIndices[i];
        info.parent = record.parent;
        math::Mat4& local = m_bones[i].local;
        // A mesh bone keeps the transform its BoneTransform was made with.
        if (!isMeshBone(record.name)) {
            const float* n = record.numbers;
            math::Quat(n[0], n[1], n[2], n[3]).toMatrix(local);
            local.setTranslation(math::Vec3(n[4], n[5], n[6]));
        }
    }
    for (auto& info : infos) {
        info.depth = 0;
        // Counts the steps up to the root: a root has depth 0, its child 1.
        // computeBoneTransforms() compares this with maxDepth.
        for (int p = info.parent; p >= 0; p = infos[static_cast<std::size_t>(p)].parent)
            ++info.depth;
    }
    used = in.position();
    computeBoneTransforms(nullptr, -1);
    return true;
}

// Locals, enabled flags and overrides are copied for this object alone, while the bone infos are
// shared and marked as not owned. The absolutes are only sized here; computeBoneTransforms() has
// to run before they describe the pose.
Skeleton& Skeleton::operator=(const Skeleton& other)
{
    if (this == &other)
        return *this;
    m_boneCount = other.m_boneCount;
    m_bones = std::vector<BoneTransform>(static_cast<std::size_t>(m_boneCount));
    for (int i = 0; i < m_boneCount; ++i) {
        const BoneTransform& from = other.m_bones[static_cast<std::size_t>(i)];
        BoneTransform& to = m_bones[static_cast<std::size_t>(i)];
        to.local = from.local;
        to.enabled = from.enabled;
        // The IK targets are not copied, so no bone may point into them.
        to.ikTarget = 255;
        if (from.override)
            to.override = std::make_unique<math::Mat4>(*from.override);
    }
    m_ikTargets.clear();
    m_infos = other.m_infos;
    m_ownsInfos = false;
    m_absolutes.assign(static_cast<std::size_t>(m_boneCount), math::Mat4());
    m_collisionBones = other.m_collisionBones;
    return *this;
}

// Needs the parent's absolute from the same pass. An override is applied after the local
// transform; on a child it goes through multiplyRotation, on a root through multiplyAffine, and
// rootMatrix acts on roots only.
void Skeleton::computeAbsolute(int bone, const math::Mat4* rootMatrix)
{
    const auto i = static_cast<std::size_t>(bone);
    const BoneTransform& transform = m_bones[i];
    math::Mat4& absolute = m_absolutes[i];
    const int parent = (*m_infos)[i].parent;
    if (parent >= 0) {
        absolute.multiplyAffine(transform.local, m_absolutes[static_cast<std::size_t>(parent)]);
        if (transform.override)
            absolute.multiplyRotation(absolute, *transform.override);
        return;
    }
    if (rootMatrix)
        absolute.multiplyAffine(transform.local, *rootMatrix);
    else
        absolute = transform.local;
    if (transform.override)
        absolute.multiplyAffine(absolute, *transform.override);
}

// A negative maxDepth means no depth limit, and a null rootMatrix leaves roots at their local
// transforms.
void Skeleton::computeBoneTransforms(const math::Mat4* rootMatrix, int maxDepth)
{
    applyContributions();
    int i = 0;
    while (i < m_boneCount) {
        const auto index = static_cast<std::size_t>(i);
        const BoneTransform& transform = m_bones[index];
        const BoneInfo& info = (*m_infos)[index];
        // A skipped bone keeps its old rotation but moves to its parent's position; a skipped root
        // is not touched.
        if (!transform.enabled || (maxDepth >= 0 && info.depth > maxDepth)) {
            if (info.parent >= 0)
                m_absolutes[index].setTranslation(
                    m_absolutes[static_cast<std::size_t>(info.parent)].getTranslation());
            ++i;
            continue;
        }
        // 255 means that the bone has no IK target.
        if (transform.ikTarget != 255) {
            const IKTarget& target = m_ikTargets[transform.ikTarget];
            if (solveChain(target)) {
                // The solver has already written the bones up to endBone, and computing them again
                // here would undo its result. If it fails, the bone is computed the normal way.
                i = target.endBone + 1;
                continue;
            }
        }
        computeAbsolute(i, rootMatrix);
        ++i;
    }
}

void Skeleton::updateSelectedBones(const math::Mat4* rootMatrix, const std::vector<int>& boneList)
{
    for (auto& bone : m_bones)
        bone.enabled = 0;
    for (const int bone : boneList)
        if (bone >= 0 && bone < m_boneCount)
            m_bones[static_cast<std::size_t>(bone)].enabled = 1;
    // Going from the last bone to the first carries the flag through all ancestors in one pass. If
    // bone 5 is listed, with parent 3 whose parent is 0, then 5 enables 3 and 3 later enables 0.
    for (int i = m_boneCount - 1; i >= 0; --i) {
        const int parent = (*m_infos)[static_cast<std::size_t>(i)].parent;
        if (m_bones[static_cast<std::size_t>(i)].enabled && parent >= 0)
            m_bones[static_cast<std::size_t>(parent)].enabled = 1;
    }
    computeBoneTransforms(rootMatrix, -1);
    // The selection holds for this call only; any enabled flags set earlier are replaced by 1 as
    // well.
    for (auto& bone : m_bones)
        bone.enabled = 1;
}

void Skeleton::reportIK(const char* what)
{
    if (m_ikReported)
        return;
    m_ikReported = true;
    QV_LOG << "Skeleton IK target skipped: " << what;
}

// Stores a target for the chain that ends at bone, to be solved in the next transform pass. A
// second call for the same bone overwrites its entry instead of adding one. On false, nothing has
// been changed.
bool Skeleton::setIKTarget(int bone, int endBone, const math::Vec3& pole, const math::Mat4& target)
{
    // solveChain() reads the three indices below bone, so bone 3 is the first that can end a
    // chain.
    if (bone < 3 || bone >= m_boneCount) {
        reportIK(bone < 3 ? "a chain needs three bones above its last bone" : "a bone outside the skeleton");
        return false;
    }
    if ((endBone != bone && endBone != bone + 1) || endBone >= m_boneCount) {
        reportIK("the end bone must be the last bone or the bone after it");
        return false;
    }
    BoneTransform& transform = m_bones[static_cast<std::size_t>(bone)];
    if (transform.ikTarget == 255) {
        if (static_cast<int>(m_ikTargets.size()) >= kMaxIKTargets) {
            reportIK("more than 127 targets");
            return false;
        }
        // The index is taken before the entry is added, so it names the new last element.
        transform.ikTarget = static_cast<std::uint8_t>(m_ikTargets.size());
        m_ikTargets.emplace_back();
    }
    IKTarget& entry = m_ikTargets[transform.ikTarget];
    entry.bone = bone;
    entry.pole = pole;
    entry.endBone = endBone;
    entry.target = target;
    return true;
}

void Skeleton::clearIKTargets()
{
    // The bones are reset while the list still tells which ones hold an index; a leftover index
    // would point into an empty list.
    for (const auto& target : m_ikTargets)
        m_bones[static_cast<std::size_t>(target.bone)].ikTarget = 255;
    m_ikTargets.clear();
}

// Treats the bones b - 3 to b as a chain with consecutive indices, whose first three absolutes
// this pass has already computed. It solves for two segments, then rewrites the absolutes
// directly; the locals stay as they are. On false, only the bones from b to the end bone have been
// written, with their unsolved transforms.
bool Skeleton::solveChain(const IKTarget& target)
{
    const auto b = static_cast<std::size_t>(target.bone);
    const auto end = static_cast<std::size_t>(target.endBone);
    std::vector<math::Mat4>& abs = m_absolutes;
    abs[b].multiplyAffine(m_bones[b].local, abs[b - 1]);
    if (end == b + 1)
        abs[b + 1].multiplyAffine(m_bones[b + 1].local, abs[b]);
    const math::Vec3 effector = abs[end].getTranslation();
    // Effector and goal are both moved toward the root by the length between b - 2 and b - 1,
    // which leaves a problem for two bones. With a goal 10 units from the root and a length of 3,
    // the solver aims at a point 7 units away.
    const float upper = math::distance(abs[b - 1].getTranslation(), abs[b - 2].getTranslation());
    const math::Vec3 root = abs[b - 3].getTranslation();
    const math::Vec3 goal = target.target.getTranslation();
    math::Vec3 toRoot = root - goal;
    toRoot.normalize();
    const math::Vec3 shiftedGoal = goal + toRoot * upper;
    math::Vec3 effectorToRoot = root - effector;
    effectorToRoot.normalize();
    const math::Vec3 shiftedEffector = effector + effectorToRoot * upper;

    math::Mat4 a, m;
    if (!solveTwoBoneIK(target.pole, root, abs[b - 2].getTranslation(), shiftedEffector, shiftedGoal, a, m)) {
        reportIK("a bone or the reach of the chain has no length");
        return false;
    }
    abs[b - 3].multiplyRotation(abs[b - 3], a);
    abs[b - 2].multiplyRotation(abs[b - 2], m);
    abs[b - 2].multiplyRotation(abs[b - 2], a);
    abs[b - 1].multiplyRotation(abs[b - 1], m);
    abs[b - 1].multiplyRotation(abs[b - 1], m);
    abs[b - 1].multiplyRotation(abs[b - 1], a);
    // The rotations above leave the joint positions out of date. They are rebuilt from the root
    // outward, because b - 1 depends on the new position of b - 2.
    math::Vec3 point;
    abs[b - 3].transformPoint(m_bones[b - 2].local.getTranslation(), point);
    abs[b - 2].setTranslation(point);
    abs[b - 2].transformPoint(m_bones[b - 1].local.getTranslation(), point);
    abs[b - 1].setTranslation(point);
    if (end == b + 1)
        abs[b].multiplyAffine(m_bones[b].local, abs[b - 1]);
    // The end bone takes the whole target matrix, rotation included, whatever position the chain
    // reached.
    abs[end] = target.target;
    return true;
}

// Inverts the pass of computeBoneTransforms(): local = absolute * inverse(parent absolute). For
// the same pose to come back, rootInverse must be the inverse of the root matrix used there, and
// the absolutes must be orthonormal.
void Skeleton::setLocalsFromAbsolutes(const math::Mat4& rootInverse)
{
    if (m_boneCount == 0)
        return;
    // The absolutes already contain the overrides, which would act a second time if they were
    // kept.
    clearBoneOverrides();
    for (int i = 0; i < m_boneCount; ++i) {
        const auto index = static_cast<std::size_t>(i);
        const int parent = (*m_infos)[index].parent;
        math::Mat4& local = m_bones[index].local;
        if (parent < 0) {
            local.multiplyAffine(m_absolutes[index], rootInverse);
        } else {
            math::Mat4 inverse;
            inverse.setInverseOrthonormal(m_absolutes[static_cast<std::size_t>(parent)]);
            local.multiplyAffine(m_absolutes[index], inverse);
        }
    }
}

void Skeleton::clearBoneOverrides()
{
    for (auto& bone : m_bones)
        bone.override.reset();
}

// The matrix is copied, and an existing override is reused without a new allocation. A bone
// outside the skeleton is ignored.
void Skeleton::setBoneOverride(int bone, const math::Mat4& rotation)
{
    if (bone < 0 || bone >= m_boneCount)
        return;
    auto& override = m_bones[static_cast<std::size_t>(bone)].override;
    if (!override)
        override = std::make_unique<math::Mat4>(rotation);
    else
        *override = rotation;
}

// Searches from bone 0, so when several bones share a name the lowest index is returned; -1 means
// none.
int Skeleton::findBone(std::int16_t nameIndex) const
{
    for (int i = 0; i < m_boneCount; ++i)
        if ((*m_infos)[static_cast<std::size_t>(i)].nameIndex == nameIndex)
            return i;
    return -1;
}

} // namespace anim
