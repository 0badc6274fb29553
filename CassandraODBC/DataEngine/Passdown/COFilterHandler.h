#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "CassandraODBC/DataEngine/COTable.h"
#include "SQLEngine/DSIExt/DSIExtSimpleBooleanExprHandler.h"
#include "Support/ILogger.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {
class AEParameter;
}
namespace CassandraODBC {

class CassandraColumnRecord;

// Sends to Cassandra the conditions it can answer on a table: equality on
// the whole partition key, an equality prefix of the clustering columns with
// one range step after it, and equality on indexed columns. One comparison
// of a column with a literal or a parameter per offer; everything else stays
// with the engine. Clustering conditions and byte-ordered partition-key
// ranges are sent but reported as not taken, so the engine has the last word.
//
// A value is sent only in a form Cassandra reads for the column's type (a
// quoted text with quotes doubled, a canonical uuid, a number written from
// its value, 0x hexadecimal, dates and timestamps in UTC with millisecond
// precision); any other pairing stays with the engine.
class COFilterHandler : public SQLEngine::DSIExtSimpleBooleanExprHandler
{
public:
    // The log is not owned. Conditions added to the table earlier in the
    // same optimization stay.
    COFilterHandler(Support::SharedPtr<COTable> table, Support::ILogger* log);

    bool CanHandleMoreClauses() override { return true; }
    // Adds the chosen conditions to the table; the table when any condition
    // was sent, else null.
    Support::SharedPtr<SQLEngine::DSIExtResultSet> CreateResult() override;
    bool PassdownComparison(SQLEngine::AEComparison* node) override;
    bool PassdownInPredicate(SQLEngine::AEInPredicate*) override { return false; }
    bool PassdownNot(SQLEngine::AENot*) override { return false; }
    bool PassdownNullPredicate(SQLEngine::AENullPredicate*) override { return false; }
    bool PassdownSimpleColumnComparison(const SQLEngine::DSIExtColumnReference&,
                                        const SQLEngine::DSIExtColumnReference&, SQLEngine::SEComparisonType) override
    {
        return false;
    }
    // "InvalidArgument" for a column of another table.
    bool PassdownSimpleComparison(const SQLEngine::DSIExtColumnReference& column,
                                  const SQLEngine::DSIExtLiteralValue& value,
                                  SQLEngine::SEComparisonType comparisonOp) override;
    bool PassdownSimpleInPredicate(const SQLEngine::DSIExtColumnReference&,
                                   const std::vector<SQLEngine::DSIExtLiteralValue>&) override
    {
        return false;
    }
    bool PassdownSimpleNullPredicate(const SQLEngine::DSIExtColumnReference&, bool) override { return false; }

private:
    struct ConditionEntry
    {
        // CQL, UTF-8.
        std::string m_text;
        // Slots: 0 none, 1 equality, 3 range. Clustering lists: the operator.
        int32_t m_code = 0;
        // Clustering lists: 1 equality, 3 range.
        int32_t m_kind = 0;
        // Partition-key slots: the bytes the value takes in the key.
        size_t m_keyBytes = 0;
    };

    void Load();
    bool PassdownParameterComparison(uint16_t column, SQLEngine::AEParameter* parameter,
                                     SQLEngine::SEComparisonType comparisonOp);
    // Whether a condition on the column may go to Cassandra at all: its
    // value's text (as long as the value) is made only then.
    bool MayRoute(uint16_t column, const CassandraColumnRecord& record,
                  SQLEngine::SEComparisonType comparisonOp) const;
    // Routes the condition on the value's CQL text by the column's role.
    // keyBytes: what the value takes in a key (COConditionValue::KeyBytes).
    bool Route(uint16_t column, const CassandraColumnRecord& record, std::string valueText, size_t keyBytes,
               SQLEngine::SEComparisonType comparisonOp);
    // A key no partition can have (COTable::IsHoldableKeySize) is not sent.
    bool RoutePartitionKey(size_t keyNumber, std::string& text, size_t keyBytes,
                           SQLEngine::SEComparisonType comparisonOp);

    std::vector<ConditionEntry> m_partitionKeySlots;
    std::vector<std::vector<ConditionEntry>> m_clusteringKeyLists;
    std::vector<ConditionEntry> m_columnSlots;
    std::vector<std::string> m_partitionKeyNames;
    std::vector<std::string> m_clusteringKeyNames;
    std::set<std::string> m_indexedColumns;
    std::set<std::string> m_inexactIndexedColumns;
    Support::ILogger* m_log;
    Support::SharedPtr<COTable> m_table;
    bool m_isSomethingPassed = false;
    bool m_isLoaded = false;
    bool m_isByteOrdered = false;
    bool m_isPartitionKeyRestricted = false;
};

} // namespace CassandraODBC
} // namespace Orvel
