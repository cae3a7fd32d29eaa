/*
 * Stores named values in hash chains and changes them in place. Names are cut and cleaned the same
 * way before hashing, so create, find and apply agree on chain and key. apply then follows string,
 * integer or float rules according to the bucket's type, which must match the alternative its
 * value holds. snapshot walks the chains and writes names and values as backslash-framed text.
 */
#include "External/GameSpy/gbucket/BucketSet.h"

#include <cstdio>
#include <limits>

namespace gamespy {

namespace {

// Changes ASCII letters only and ignores the locale, so other bytes compare exactly.
char bucketLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool bucketSameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (bucketLower(a[i]) != bucketLower(b[i]))
            return false;
    return true;
}

std::string bucketClean(std::string text)
{
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

// Names that agree in their first 63 characters reach the same bucket.
std::string bucketCutName(const std::string& name)
{
    return bucketClean(name.substr(0, BucketSet::kMaxNameLength));
}

// Keeps the low 32 bits, so 2147483648 becomes -2147483648.
std::int32_t bucketWrap(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

} // namespace

// Hashes lower-cased bytes so that names bucketSameName treats as equal land in the same chain.
// "AB" gives 97 * 31 + 98 = 3105, and 3105 % 32 is chain 1.
int BucketSet::chainOf(const std::string& name)
{
    std::uint32_t hash = 0;
    for (char c : name)
        hash = hash * 31u + static_cast<unsigned char>(bucketLower(c));
    return static_cast<int>(hash % kChains);
}

// The pointer leads into a chain's vector, so it must not be kept across a create, which may move
// the buckets.
BucketSet::Bucket* BucketSet::lookup(const std::string& name)
{
    const std::string key = bucketCutName(name);
    for (Bucket& bucket : m_chains[chainOf(key)])
        if (bucketSameName(bucket.name, key))
            return &bucket;
    return nullptr;
}

const BucketSet::Bucket* BucketSet::lookup(const std::string& name) const
{
    return const_cast<BucketSet*>(this)->lookup(name);
}

BucketValue BucketSet::create(const std::string& name, const BucketValue& value)
{
    Bucket made;
    made.name = bucketCutName(name);
    // The enum's numbers follow the order of the variant's alternatives; reorder one and the other
    // must follow.
    made.type = static_cast<BucketType>(value.index());
    made.value = value;
    if (auto* text = std::get_if<std::string>(&made.value))
        *text = bucketClean(*text);
    // A replaced bucket keeps its place in the chain, and so in the snapshot, but takes the new
    // spelling of the name and a count of 1.
    if (Bucket* existing = lookup(made.name)) {
        *existing = std::move(made);
        return existing->value;
    }
    std::vector<Bucket>& chain = m_chains[chainOf(made.name)];
    chain.push_back(std::move(made));
    return chain.back().value;
}

std::optional<BucketValue> BucketSet::find(const std::string& name) const
{
    const Bucket* bucket = lookup(name);
    if (!bucket)
        return std::nullopt;
    return bucket->value;
}

std::optional<BucketValue> BucketSet::apply(const std::string& name, BucketOp op, const BucketValue& operand)
{
    Bucket* bucket = lookup(name);
    if (!bucket)
        return std::nullopt;
    if (bucket->type == BucketType::String) {
        const auto* x = std::get_if<std::string>(&operand);
        if (!x)
            return std::nullopt;
        std::string& value = std::get<std::string>(bucket->value);
        switch (op) {
        case BucketOp::Set:
            value = bucketClean(*x);
            bucket->count = 0;
            break;
        case BucketOp::Add:
        case BucketOp::Concat:
            value += bucketClean(*x);
            break;
        // Sub, Mul, Div and Avg leave a string as it is, yet return its value rather than none.
        default:
            break;
        }
        return bucket->value;
    }
    if (op == BucketOp::Concat || std::holds_alternative<std::string>(operand))
        return std::nullopt;
    if (bucket->type == BucketType::Int) {
        if (!std::holds_alternative<std::int32_t>(operand))
            return std::nullopt;
        // Working in 64 bits keeps sums and products of two 32-bit values from overflowing;
        // bucketWrap cuts the result down at the end.
        const std::int64_t x = std::get<std::int32_t>(operand);
        const std::int64_t v = std::get<std::int32_t>(bucket->value);
        std::int64_t result = v;
        switch (op) {
        case BucketOp::Set:
            result = x;
            // With a count of 0 the next Avg ignores the value set: after Set 10, Avg 20 gives (0
            // * 10 + 20) / 1 = 20.
            bucket->count = 0;
            break;
        case BucketOp::Add:
            result = v + x;
            break;
        case BucketOp::Sub:
            result = v - x;
            break;
        case BucketOp::Mul:
            result = v * x;
            break;
        case BucketOp::Div:
            if (x == 0 || (v == std::numeric_limits<std::int32_t>::min() && x == -1))
                return std::nullopt;
            result = v / x;
            break;
        case BucketOp::Avg: {
            const std::int64_t count = static_cast<std::int64_t>(bucket->count) + 1;
            // The old mean is weighted by its count. A bucket created with 10 gives (1 * 10 + 20)
            // / 2 = 15 on Avg 20, then (2 * 15 + 30) / 3 = 20 on Avg 30. The division drops any
            // fraction at each step.
            result = (bucket->count * v + x) / count;
            bucket->count = bucketWrap(count);
            break;
        }
        case BucketOp::Concat:
            break;
        }
        bucket->value = bucketWrap(result);
        return bucket->value;
    }
    // A float bucket accepts an integer operand by widening it; strings were turned away above.
    const double x = std::holds_alternative<double>(operand) ? std::get<double>(operand)
                                                             : static_cast<double>(std::get<std::int32_t>(operand));
    double& v = std::get<double>(bucket->value);
    switch (op) {
    case BucketOp::Set:
        v = x;
        bucket->count = 0;
        break;
    case BucketOp::Add:
        v += x;
        break;
    case BucketOp::Sub:
        v -= x;
        break;
    case BucketOp::Mul:
        v *= x;
        break;
    case BucketOp::Div:
        if (x == 0.0)
            return std::nullopt;
        v /= x;
        break;
    case BucketOp::Avg: {
        const double count = static_cast<double>(bucket->count) + 1.0;
        v = (static_cast<double>(bucket->count) * v + x) / count;
        bucket->count = bucketWrap(static_cast<std::int64_t>(bucket->count) + 1);
        break;
    }
    case BucketOp::Concat:
        break;
    }
    return bucket->value;
}

std::string BucketSet::snapshot() const
{
    std::string text;
    text.reserve(128);
    // Room for the longest "%f": the largest double has 309 digits before the point, plus sign,
    // point and six decimals.
    char number[512];
    for (const std::vector<Bucket>& chain : m_chains) {
        for (const Bucket& bucket : chain) {
            text += '\\';
            text += bucket.name;
            text += '\\';
            if (const auto* i = std::get_if<std::int32_t>(&bucket.value)) {
                std::snprintf(number, sizeof number, "%d", *i);
                text += number;
            } else if (const auto* d = std::get_if<double>(&bucket.value)) {
                std::snprintf(number, sizeof number, "%f", *d);
                text += number;
            } else {
                text += std::get<std::string>(bucket.value);
            }
        }
    }
    return text;
}

std::size_t BucketSet::size() const
{
    std::size_t count = 0;
    for (const std::vector<Bucket>& chain : m_chains)
        count += chain.size();
    return count;
}

// The cut comes after the suffix is added, so the base must stay within 60 characters for a
// one-digit team number to survive.
std::string teamBucketName(const std::string& base, int teamNumber)
{
    return (base + "_t" + std::to_string(teamNumber)).substr(0, BucketSet::kMaxNameLength);
}

// "score" and 3 give "score_3"; here a one-digit number survives with a base of up to 61
// characters.
std::string playerBucketName(const std::string& base, int playerNumber)
{
    return (base + "_" + std::to_string(playerNumber)).substr(0, BucketSet::kMaxNameLength);
}

} // namespace gamespy
