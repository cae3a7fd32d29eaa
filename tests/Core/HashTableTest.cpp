/*
 * Checks the case-folding name hash, the string set, the node table under it and the
 * case-insensitive ordering for maps. The hash ignores ASCII case while the set compares keys
 * exactly, so "Core" and "core" share a bucket but are two keys. Callers work out a bucket first
 * and pass it to the lookups. Nodes put into a table belong to it until they are unlinked.
 */
#include "Core/HashTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace core;

TEST(HashTableTest, NameHashFoldsAsciiLettersOnly)
{
    EXPECT_EQ(hashStringNoCase(""), 0u);
    EXPECT_EQ(hashStringNoCase("EventManager"), hashStringNoCase("EVENTMANAGER"));
    EXPECT_NE(hashStringNoCase("EventManager"), hashStringNoCase("EventManagers"));
    // Bytes above 127 are not folded.
    EXPECT_NE(hashStringNoCase("\xE5"), hashStringNoCase("\xC5"));
    // The first step by hand: c = 'A' (65), p & 7 = 2, q & 7 = 2, q & 3 = 2,
    // p & 3 = 2: x = 65 << 16, y = 0, h = (65 << 16) >> 14 = 260; result
    // 260 + (260 >> 16).
    EXPECT_EQ(hashStringNoCase("a"), 260u);
}

TEST(HashTableTest, StringSetInsertRemove)
{
    StringHashTable set;
    EXPECT_EQ(set.getBucketCount(), 3011u);
    EXPECT_TRUE(set.insert("Core"));
    EXPECT_FALSE(set.insert("Core"));
    EXPECT_TRUE(set.insert("core")); // exact comparison: a different key
    const int bucket = static_cast<int>(set.bucketOf("Core"));
    EXPECT_EQ(bucket, static_cast<int>(set.bucketOf("CORE")));
    EXPECT_TRUE(set.contains("Core", bucket));
    EXPECT_TRUE(set.has("core"));
    std::string value = "untouched";
    EXPECT_TRUE(set.find("Core", value));
    // The set stores keys without values, so a successful find overwrites the output with an empty
    // string.
    EXPECT_EQ(value, "");
    EXPECT_TRUE(set.remove("Core"));
    EXPECT_FALSE(set.remove("Core"));
    EXPECT_TRUE(set.has("core"));
    EXPECT_FALSE(set.find("Core", value));
}

TEST(HashTableTest, ExactAndCaseInsensitiveContains)
{
    StringHashTable set(7);
    set.insert("Core");
    const int bucket = static_cast<int>(set.bucketOf("Core"));
    EXPECT_TRUE(set.contains("Core", bucket));
    EXPECT_FALSE(set.contains("core", bucket));
    EXPECT_TRUE(set.containsNoCase("core", bucket));
    EXPECT_TRUE(set.containsNoCase("CORE", bucket));
    // A bucket outside the table holds nothing.
    EXPECT_FALSE(set.contains("Core", 7));
    // The lookup takes a signed bucket, so a negative one must be refused as well as one equal to
    // the bucket count.
    EXPECT_FALSE(set.contains("Core", -1));
}

TEST(HashTableTest, OwnerNodesChainAtTheFrontAndAreFreedWithTheTable)
{
    // Static because a member function of a local class can't use an automatic variable of the
    // enclosing function.
    static int liveNodes = 0;
    struct CountedNode : HashNode {
        explicit CountedNode(const std::string& k) : HashNode(k) { ++liveNodes; }
        ~CountedNode() override { --liveNodes; }
    };
    {
        HashTable table(0, 1); // one bucket: everything chains together
        table.insertFront(0, new CountedNode("first"));
        table.insertFront(0, new CountedNode("second"));
        ASSERT_NE(table.head(0), nullptr);
        EXPECT_EQ(table.head(0)->key, "second");
        EXPECT_EQ(table.head(0)->next->key, "first");
        HashNode* taken = table.unlink("first", 0);
        ASSERT_NE(taken, nullptr);
        // Unlinking hands the node back to the caller, who must delete it. "second" is then the
        // one node left.
        delete taken;
        EXPECT_EQ(liveNodes, 1);
        // Leaves two nodes chained in the bucket, so the count of 0 after the scope shows that the
        // whole chain was freed.
        table.insertFront(0, new CountedNode("third"));
    }
    EXPECT_EQ(liveNodes, 0);
}

TEST(HashTableTest, LessNoCaseOrdersMapsWithoutRegardToCase)
{
    std::map<std::string, int, LessNoCase> names;
    names["Beta"] = 1;
    names["alpha"] = 2;
    names["BETA"] = 3; // same key
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names.begin()->first, "alpha");
    EXPECT_EQ(names["beta"], 3);
    // Plain byte order would say the opposite, since 'a' is 97 and 'A' is 65; with case folded, c
    // before D decides. Equal names must compare as not less in either direction, or the map
    // ordering breaks.
    EXPECT_TRUE(lessNoCase("abc", "ABD"));
    EXPECT_FALSE(lessNoCase("ABC", "abc"));
}

} // namespace
