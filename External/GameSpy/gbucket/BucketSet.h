#pragma once
// A set of named statistic values ("buckets") of a statistics game: integer,
// float and string buckets changed by name through seven operations, and
// the snapshot text ("\name\value" for every bucket) the statistics client
// sends. Names compare without case. Stored strings never hold a
// backslash (each becomes '/'), so a value cannot break the snapshot's
// framing.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace gamespy {

enum class BucketType { Int = 0, Float = 1, String = 2 };

// In the order of their numbers.
enum class BucketOp { Set = 0, Add = 1, Sub = 2, Mul = 3, Div = 4, Concat = 5, Avg = 6 };

using BucketValue = std::variant<std::int32_t, double, std::string>;

class BucketSet {
public:
    static constexpr int kChains = 32;
    // Names are cut to fit 64 bytes with their terminator.
    static constexpr std::size_t kMaxNameLength = 63;

    // Creates (or replaces) a bucket: its type is the value's, its count 1.
    // Returns the stored value.
    BucketValue create(const std::string& name, const BucketValue& value);
    // The bucket's value; none when there is no such bucket.
    std::optional<BucketValue> find(const std::string& name) const;
    // Applies the operation and returns the bucket's value. None, with the
    // bucket unchanged, when the bucket does not exist, the operand's kind
    // does not suit the bucket (a number for a string bucket, a text for a
    // number bucket, a float for an integer bucket), Concat meets a number bucket, or a division has no
    // result (by 0, or the lowest integer by -1). Integer arithmetic wraps
    // at 32 bits. Avg keeps the mean of the values since the last Set (or
    // since creation, counting the first value).
    std::optional<BucketValue> apply(const std::string& name, BucketOp op, const BucketValue& operand);

    // "\name\value" per bucket (integers "%d", floats "%f", strings as
    // stored), chain by chain in the order the buckets were made.
    std::string snapshot() const;
    std::size_t size() const;

private:
    struct Bucket {
        std::string name;
        BucketType type = BucketType::Int;
        std::int32_t count = 1;
        BucketValue value;
    };
    static int chainOf(const std::string& name);
    Bucket* lookup(const std::string& name);
    const Bucket* lookup(const std::string& name) const;

    std::vector<Bucket> m_chains[kChains];
};

// A team bucket's name, "%s_t%d" of the base name and the team number, and
// a player bucket's, "%s_%d" of the base name and the player number; both
// cut to 63 characters.
std::string teamBucketName(const std::string& base, int teamNumber);
std::string playerBucketName(const std::string& base, int playerNumber);

} // namespace gamespy
