// What Cassandra counts of a write against its batch size threshold: never
// below the sizes the node reports for such writes, and above them only by
// what the count cannot know (a row's time to live, which a table may give
// by default, and the partition key's bytes).
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "CassandraODBC/DataEngine/WriteBatchSize.h"

namespace Orvel {
namespace CassandraODBC {
namespace Test {
namespace {

struct BoundCase
{
    const char* m_name;
    // What the node reported per row for batches of such rows, one row per
    // partition.
    uint64_t m_nodeBytes;
    uint64_t m_partitionKeyBytes;
    std::vector<BoundKind> m_kinds;
    std::function<void(CassStatement*)> m_bind;
};

CassCollection* Strings(CassCollectionType type, int count, const std::string& text)
{
    CassCollection* collection = cass_collection_new(type, count);
    for (int i = 0; i < count; ++i)
    {
        const std::string element = (CASS_COLLECTION_TYPE_SET == type) ? std::to_string(i) : text;
        cass_collection_append_string_n(collection, element.data(), element.size());
    }
    return collection;
}

// A partition key, then count cells of one kind.
std::vector<BoundKind> Kinds(size_t count, BoundKind kind)
{
    std::vector<BoundKind> kinds(count + 1, kind);
    kinds[0] = BoundKind::KEY;
    return kinds;
}

TEST(WriteBatchSizeTest, BoundCoversWhatCassandraCountsOfTheRow)
{
    const std::string text200(200, 'x');
    const BoundCase cases[] = {
        {"(k int, v int)", 74, 4, {BoundKind::KEY, BoundKind::CELL},
         [](CassStatement* s) {
             cass_statement_bind_int32(s, 0, 1);
             cass_statement_bind_int32(s, 1, 2);
         }},
        {"(k int, v NULL)", 70, 4, {BoundKind::KEY, BoundKind::CELL},
         [](CassStatement* s) {
             cass_statement_bind_int32(s, 0, 1);
             cass_statement_bind_null(s, 1);
         }},
        {"(k text, c int, v text of 200)", 274, 1, {BoundKind::KEY, BoundKind::KEY, BoundKind::CELL},
         [&](CassStatement* s) {
             cass_statement_bind_string_n(s, 0, "1", 1);
             cass_statement_bind_int32(s, 1, 2);
             cass_statement_bind_string_n(s, 2, text200.data(), text200.size());
         }},
        {"(k int, list of 10 empty texts)", 422, 4, {BoundKind::KEY, BoundKind::LIST},
         [](CassStatement* s) {
             cass_statement_bind_int32(s, 0, 1);
             CassCollection* list = Strings(CASS_COLLECTION_TYPE_LIST, 10, "");
             cass_statement_bind_collection(s, 1, list);
             cass_collection_free(list);
         }},
        {"(k int, set of 10 one-character texts)", 272, 4, {BoundKind::KEY, BoundKind::SET},
         [](CassStatement* s) {
             cass_statement_bind_int32(s, 0, 1);
             CassCollection* set = Strings(CASS_COLLECTION_TYPE_SET, 10, "");
             cass_statement_bind_collection(s, 1, set);
             cass_collection_free(set);
         }},
        {"(k int, map of 10 ints to empty texts)", 302, 4, {BoundKind::KEY, BoundKind::MAP},
         [](CassStatement* s) {
             cass_statement_bind_int32(s, 0, 1);
             CassCollection* map = cass_collection_new(CASS_COLLECTION_TYPE_MAP, 20);
             for (int i = 0; i < 10; ++i)
             {
                 cass_collection_append_int32(map, i);
                 cass_collection_append_string_n(map, "", 0);
             }
             cass_statement_bind_collection(s, 1, map);
             cass_collection_free(map);
         }},
        // Many small cells: the node counts 20 bytes of each beside its value.
        {"(id int, c0 ... c59 int)", 1490, 4, Kinds(60, BoundKind::CELL),
         [](CassStatement* s) {
             for (size_t i = 0; i <= 60; ++i)
             {
                 cass_statement_bind_int32(s, i, 1);
             }
         }},
        {"(id int, c0 ... c199 boolean)", 4250, 4, Kinds(200, BoundKind::CELL),
         [](CassStatement* s) {
             cass_statement_bind_int32(s, 0, 1);
             for (size_t i = 1; i <= 200; ++i)
             {
                 cass_statement_bind_bool(s, i, cass_true);
             }
         }},
        // Unset cells are not written.
        {"(id int, c0 int, c1 unset)", 74, 4, Kinds(2, BoundKind::CELL),
         [](CassStatement* s) {
             cass_statement_bind_int32(s, 0, 1);
             cass_statement_bind_int32(s, 1, 1);
         }},
    };
    for (const BoundCase& bound : cases)
    {
        CassStatement* statement = cass_statement_new("INSERT", bound.m_kinds.size());
        bound.m_bind(statement);
        const uint64_t bytes = BoundWriteSize(statement, bound.m_kinds);
        cass_statement_free(statement);
        EXPECT_GE(bytes, bound.m_nodeBytes) << bound.m_name;
        EXPECT_LE(bytes, bound.m_nodeBytes + 12 + bound.m_partitionKeyBytes) << bound.m_name;
    }
}

} // namespace
} // namespace Test
} // namespace CassandraODBC
} // namespace Orvel
