/*
 * Turns comparisons the SQL engine offers into CQL conditions on the table, each offer answered
 * with true when the engine may drop the comparison and false when it must still check it. A
 * literal or parameter becomes CQL text, MayRoute rejects hopeless offers before that text is
 * built, and Route stores the text by the column's role: partition key, clustering key or index.
 * Nothing reaches the table until CreateResult, which runs after the offers and picks which stored
 * conditions to add. A condition may be sent and still answered with false, so a stored text and
 * the return value are separate decisions.
 */
#include "CassandraODBC/DataEngine/Passdown/COFilterHandler.h"

#include "cassandra.h"
#include "CassandraODBC/CassandraClient.h"
#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DataEngine/CassandraColumnRecord.h"
#include "CassandraODBC/DataEngine/Passdown/COConditionValue.h"
#include "CassandraODBC/DriverLogging.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/AETree/Value/AEValueList.h"

#include <algorithm>

namespace Orvel {
namespace CassandraODBC {

using SQLEngine::SEComparisonType;

namespace {

const char* const HANDLER_CLASS = "COFilterHandler";

// Slot states and clustering kinds.
constexpr int32_t STATE_EMPTY = 0;
constexpr int32_t STATE_EQUALITY = 1;
constexpr int32_t STATE_RANGE = 3;

// The CQL operator, or null for an operator that has no CQL form here. MayRoute and Route both use
// the null as the sign that a comparison stays with the engine.
const char* OperatorText(SEComparisonType comparisonOp)
{
    switch (comparisonOp)
    {
    case SQLEngine::SE_COMP_EQ:
        return "=";
    case SQLEngine::SE_COMP_GT:
        return ">";
    case SQLEngine::SE_COMP_GE:
        return ">=";
    case SQLEngine::SE_COMP_LT:
        return "<";
    case SQLEngine::SE_COMP_LE:
        return "<=";
    default:
        return nullptr;
    }
}

// The position of the name in the list, or the list's size when it is absent, so callers compare
// the result with size() before using it as an index. For key columns the position is also the
// slot or list number.
size_t IndexOf(const std::vector<std::string>& names, const std::string& name)
{
    return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// The table's column behind a column reference of the engine.
bool GetTableColumn(SQLEngine::AEValueExpr* value, COTable* table, uint16_t& column)
{
    SQLEngine::DSIExtColumnReference reference;
    // The negative index is refused before the cast below: -1 would otherwise become column 65535.
    // A reference to another table is refused too, since the column number means something only
    // within its own table.
    if (!SQLEngine::GetColumnReference(value, reference) || (reference.m_table.Get() != table) ||
        (reference.m_columnIndex < 0))
    {
        return false;
    }
    column = static_cast<uint16_t>(reference.m_columnIndex);
    return true;
}

} // namespace

COFilterHandler::COFilterHandler(Support::SharedPtr<COTable> table, Support::ILogger* log)
    : m_log(log), m_table(table)
{
    LogEntry(m_log, HANDLER_CLASS, "COFilterHandler");
}

// Reads the table's key and index layout on the first offer and sizes the slots to match. Names
// are kept in UTF-8 because they are compared with the record's CQL name. Both offer paths must
// call this before MayRoute, which would find no key or index in empty lists. With no offer at all
// the slots stay empty and CreateResult returns null.
void COFilterHandler::Load()
{
    if (m_isLoaded)
    {
        return;
    }
    std::vector<Support::orvel_wstring> partitionKeys;
    std::vector<Support::orvel_wstring> clusteringKeys;
    m_table->GetKeyColumns(partitionKeys, clusteringKeys);
    for (const Support::orvel_wstring& name : partitionKeys)
    {
        m_partitionKeyNames.push_back(name.ToUtf8String());
    }
    for (const Support::orvel_wstring& name : clusteringKeys)
    {
        m_clusteringKeyNames.push_back(name.ToUtf8String());
    }
    std::map<Support::orvel_wstring, Support::orvel_wstring> indexes;
    m_table->GetIndexedColumns(indexes);
    for (const auto& index : indexes)
    {
        m_indexedColumns.insert(index.first.ToUtf8String());
    }
    std::set<Support::orvel_wstring> inexact;
    m_table->GetInexactIndexedColumns(inexact);
    for (const Support::orvel_wstring& name : inexact)
    {
        m_inexactIndexedColumns.insert(name.ToUtf8String());
    }
    m_isByteOrdered = m_table->GetDataEngine()->IsByteOrderedPartitioner();
    m_partitionKeySlots.resize(m_partitionKeyNames.size());
    m_clusteringKeyLists.resize(m_clusteringKeyNames.size());
    m_columnSlots.resize(m_table->GetSelectColumns()->GetColumnCount());
    m_isLoaded = true;
}

// Takes the comparisons of a column with a parameter itself, on either side, and leaves the others
// to the base class.
bool COFilterHandler::PassdownComparison(SQLEngine::AEComparison* node)
{
    SQLEngine::AEValueExpr* left = SingleValue(node->GetLeftOperand());
    SQLEngine::AEValueExpr* right = SingleValue(node->GetRightOperand());
    if ((nullptr == left) || (nullptr == right))
    {
        return false;
    }
    uint16_t column = 0;
    if ((SQLEngine::AE_NT_PARAMETER == right->GetNodeType()) && GetTableColumn(left, m_table.Get(), column))
    {
        return PassdownParameterComparison(column, right->GetAsParameter(), node->GetComparisonOp());
    }
    // With the parameter on the left the operator must be turned round, because Route always
    // writes the column first: ? < c is sent as c > ?.
    if ((SQLEngine::AE_NT_PARAMETER == left->GetNodeType()) && GetTableColumn(right, m_table.Get(), column))
    {
        return PassdownParameterComparison(column, left->GetAsParameter(), Mirror(node->GetComparisonOp()));
    }
    return DSIExtSimpleBooleanExprHandler::PassdownComparison(node);
}

// A foreign or negative column is an error of the caller here, not a refusal, so it throws instead
// of returning false.
bool COFilterHandler::PassdownSimpleComparison(const SQLEngine::DSIExtColumnReference& column,
                                               const SQLEngine::DSIExtLiteralValue& value,
                                               SEComparisonType comparisonOp)
{
    if ((column.m_table.Get() != m_table.Get()) || (column.m_columnIndex < 0))
    {
        throw SQLEngine::SEInvalidArgumentException("PassdownSimpleComparison", __FILE__, __LINE__);
    }
    Load();
    const uint16_t number = static_cast<uint16_t>(column.m_columnIndex);
    const CassandraColumnRecord* record = m_table->GetColumnRecord(number);
    if ((nullptr == record) || (COLUMN_KIND_ORDINARY != record->m_kind) || !MayRoute(number, *record, comparisonOp))
    {
        return false;
    }
    std::string valueText;
    // The key size is taken from the value, not from its CQL text, whose length differs: the text
    // ab takes 2 bytes in the key but 4 characters once quoted.
    size_t keyBytes = 0;
    {
        // The inner scope destroys the condition value, with its own copy of the text, before
        // Route builds the condition, so a long literal is not held once more than needed.
        COConditionValue conditionValue;
        if (!COConditionValue::FromLiteral(*value.m_literal, value.m_isNegated, conditionValue) ||
            !conditionValue.Format(record->m_valueType, valueText))
        {
            return false;
        }
        keyBytes = conditionValue.KeyBytes(record->m_valueType);
    }
    return Route(number, *record, std::move(valueText), keyBytes, comparisonOp);
}

// The parameter's current value is written into the CQL as text, so the stored condition holds for
// that value only.
bool COFilterHandler::PassdownParameterComparison(uint16_t column, SQLEngine::AEParameter* parameter,
                                                  SEComparisonType comparisonOp)
{
    Load();
    const CassandraColumnRecord* record = m_table->GetColumnRecord(column);
    // A value that cannot be read now (several parameter sets share the
    // optimization) leaves the condition with the engine.
    if ((nullptr == record) || (COLUMN_KIND_ORDINARY != record->m_kind) || parameter->IsPassdownInProgress() ||
        !MayRoute(column, *record, comparisonOp))
    {
        return false;
    }
    uint32_t length = 0;
    const void* data = parameter->GetInputData(length);
    COConditionValue conditionValue;
    std::string valueText;
    // The order of the tests matters: the data must be there before it is decoded, and the value
    // must be decoded before it is formatted. Any failure leaves the comparison with the engine.
    if ((nullptr == data) ||
        !COConditionValue::FromParameter(*parameter->GetValueMetadata(), data, length, conditionValue) ||
        !conditionValue.Format(record->m_valueType, valueText))
    {
        return false;
    }
    return Route(column, *record, std::move(valueText), conditionValue.KeyBytes(record->m_valueType),
                 comparisonOp);
}

// A cheap first test, not a promise: Route may still refuse, for instance a range on a hashed
// partition key. Key columns pass with any operator that has a CQL form; an indexed column passes
// only with an equality, and only while its slot is free.
bool COFilterHandler::MayRoute(uint16_t column, const CassandraColumnRecord& record,
                               SEComparisonType comparisonOp) const
{
    // NE is never sent.
    if (nullptr == OperatorText(comparisonOp))
    {
        return false;
    }
    const std::string& cqlName = record.m_cqlName;
    return (IndexOf(m_partitionKeyNames, cqlName) < m_partitionKeyNames.size()) ||
           (IndexOf(m_clusteringKeyNames, cqlName) < m_clusteringKeyNames.size()) ||
           ((0 != m_indexedColumns.count(cqlName)) && (SQLEngine::SE_COMP_EQ == comparisonOp) &&
            (column < m_columnSlots.size()) && (STATE_EMPTY == m_columnSlots[column].m_code));
}

// Stores one condition under the first role that fits: partition key, then clustering key, then
// index. A key column that is also indexed is therefore never routed through its index.
bool COFilterHandler::Route(uint16_t column, const CassandraColumnRecord& record, std::string valueText,
                            size_t keyBytes, SEComparisonType comparisonOp)
{
    const char* operatorText = OperatorText(comparisonOp);
    if (nullptr == operatorText)
    {
        return false;
    }
    const std::string& cqlName = record.m_cqlName;
    const std::string head = "( " + CassandraClient::QuoteIdentifier(cqlName, true) + " " + operatorText + " ";
    std::string text;
    // The 2 is for the closing " )", so the appends below need no second allocation.
    text.reserve(head.size() + valueText.size() + 2);
    text += head;
    text += valueText;
    text += " )";
    // Swapping with an empty string releases the buffer, which clear() need not do; a long value
    // is then held only inside the condition.
    std::string().swap(valueText);
    // Cassandra orders inet values by their bytes, the engine by their text.
    const bool isInet = CASS_VALUE_TYPE_INET == record.m_valueType;
    // As text a last part of 10 sorts before 2, as a byte after it, so a range could lose rows the
    // engine would keep. Equality has no such problem.
    if (isInet && (SQLEngine::SE_COMP_EQ != comparisonOp))
    {
        return false;
    }
    // A partition key and an index find a decimal by its bytes, scale
    // included: 2.5 would miss 2.50. The engine compares numbers.
    const bool isMatchedByBytes = CASS_VALUE_TYPE_DECIMAL == record.m_valueType;
    const size_t partitionKey = IndexOf(m_partitionKeyNames, cqlName);
    if (partitionKey < m_partitionKeyNames.size())
    {
        return !isMatchedByBytes && RoutePartitionKey(partitionKey, text, keyBytes, comparisonOp);
    }
    // Decimals are not held back here, since Cassandra orders clustering values of that type as
    // numbers.
    const size_t clusteringKey = IndexOf(m_clusteringKeyNames, cqlName);
    if (clusteringKey < m_clusteringKeyNames.size())
    {
        // The engine keeps every clustering condition.
        ConditionEntry entry;
        entry.m_text = std::move(text);
        entry.m_code = comparisonOp;
        entry.m_kind = (SQLEngine::SE_COMP_EQ == comparisonOp) ? STATE_EQUALITY : STATE_RANGE;
        // Conditions are only collected, several per column if offered, and m_isSomethingPassed is
        // left alone: whether this one is sent depends on the clustering columns before it, which
        // CreateResult knows once all offers are in.
        m_clusteringKeyLists[clusteringKey].push_back(std::move(entry));
        return false;
    }
    if ((0 != m_indexedColumns.count(cqlName)) && !isMatchedByBytes && (SQLEngine::SE_COMP_EQ == comparisonOp) &&
        (column < m_columnSlots.size()) && (STATE_EMPTY == m_columnSlots[column].m_code))
    {
        m_columnSlots[column].m_text = std::move(text);
        m_columnSlots[column].m_code = STATE_EQUALITY;
        m_isSomethingPassed = true;
        // An index that folds case or normalizes finds a superset: the
        // engine checks the condition again.
        return 0 == m_inexactIndexedColumns.count(cqlName);
    }
    return false;
}

// Follows two rules. A single-column key takes an equality, or a range under a byte-ordered
// partitioner; a key of several columns takes equalities only and counts once every column has
// one. The text is moved from only when it is stored.
bool COFilterHandler::RoutePartitionKey(size_t keyNumber, std::string& text, size_t keyBytes,
                                        SEComparisonType comparisonOp)
{
    ConditionEntry& slot = m_partitionKeySlots[keyNumber];
    const bool isEquality = SQLEngine::SE_COMP_EQ == comparisonOp;
    // A key no partition can have is refused by Cassandra: the engine seeks
    // it by key instead, finding no row.
    if (1 == m_partitionKeySlots.size())
    {
        // An equality already held wins. For k = 1 AND k = 2 the first is sent and the engine
        // checks the second, leaving no row.
        if (STATE_EQUALITY == slot.m_code)
        {
            return false;
        }
        if (isEquality && !COTable::IsHoldableKeySize(keyBytes, 1))
        {
            return false;
        }
        // This may replace a range stored earlier. Nothing is lost, because that range was
        // reported as not taken and the engine still applies it.
        if (isEquality)
        {
            slot.m_text = std::move(text);
            slot.m_code = STATE_EQUALITY;
            m_isPartitionKeyRestricted = true;
            m_isSomethingPassed = true;
            return true;
        }
        // Other partitioners place rows by a hash of the key, so a range of key values is not a
        // range of rows.
        if (!m_isByteOrdered)
        {
            return false;
        }
        // A token-ordered range narrows the rows; the engine keeps it.
        slot.m_text = std::move(text);
        // A later range overwrites an earlier one: after k > 3 and k < 9 only k < 9 is sent, and
        // the engine applies both.
        slot.m_code = STATE_RANGE;
        m_isPartitionKeyRestricted = true;
        m_isSomethingPassed = true;
        return false;
    }
    // A second equality on the same key column is left to the engine, so the slot keeps the first.
    if (!isEquality || (STATE_EMPTY != slot.m_code))
    {
        return false;
    }
    slot.m_text = std::move(text);
    slot.m_code = STATE_EQUALITY;
    slot.m_keyBytes = keyBytes;
    // For a key (a, b), a = 1 is stored and answered with false, then b = 2 completes the key and
    // is answered with true. The engine checks a = 1 again, which costs little and changes no
    // result.
    m_isPartitionKeyRestricted =
        std::all_of(m_partitionKeySlots.begin(), m_partitionKeySlots.end(),
                    [](const ConditionEntry& entry) { return STATE_EMPTY != entry.m_code; });
    if (m_isPartitionKeyRestricted)
    {
        // The size limit applies to the key as a whole, so it can be tested only now, from the
        // sizes kept in the slots.
        size_t bytes = 0;
        for (const ConditionEntry& entry : m_partitionKeySlots)
        {
            bytes += entry.m_keyBytes;
        }
        if (!COTable::IsHoldableKeySize(bytes, m_partitionKeySlots.size()))
        {
            // The earlier offers stayed with the engine too.
            m_partitionKeySlots.assign(m_partitionKeySlots.size(), ConditionEntry());
            m_isPartitionKeyRestricted = false;
            return false;
        }
    }
    // The whole key is sent once its last column arrives, and that offer is
    // reported taken: the result must then carry the table.
    m_isSomethingPassed = m_isSomethingPassed || m_isPartitionKeyRestricted;
    return m_isPartitionKeyRestricted;
}

Support::SharedPtr<SQLEngine::DSIExtResultSet> COFilterHandler::CreateResult()
{
    LogEntry(m_log, HANDLER_CLASS, "CreateResult");
    // A handler makes one result: its texts move to the table.
    if (m_isPartitionKeyRestricted)
    {
        for (ConditionEntry& slot : m_partitionKeySlots)
        {
            m_table->AddFilter(std::move(slot.m_text));
        }
    }
    for (ConditionEntry& slot : m_columnSlots)
    {
        if (STATE_EMPTY != slot.m_code)
        {
            m_table->AddFilter(std::move(slot.m_text));
        }
    }
    // The equality prefix of the clustering columns, then the first bound on
    // each side of the first column without an equality.
    for (std::vector<ConditionEntry>& list : m_clusteringKeyLists)
    {
        const auto equality = std::find_if(list.begin(), list.end(), [](const ConditionEntry& entry) {
            return STATE_EQUALITY == entry.m_kind;
        });
        // An equality makes the column's other conditions needless to send: with c > 3 and c = 5
        // only c = 5 goes out. The first of several equalities is used.
        if (list.end() != equality)
        {
            m_table->AddFilter(std::move(equality->m_text));
            m_isSomethingPassed = true;
            continue;
        }
        // Cassandra takes one bound a side; the engine checks the others.
        bool hasStart = false;
        bool hasEnd = false;
        for (ConditionEntry& entry : list)
        {
            const bool isStart = (SQLEngine::SE_COMP_GT == entry.m_code) || (SQLEngine::SE_COMP_GE == entry.m_code);
            // Without an equality the list holds only the four range operators, so whatever is not
            // a start is an end.
            bool& hasBound = isStart ? hasStart : hasEnd;
            if (!hasBound)
            {
                hasBound = true;
                m_table->AddFilter(std::move(entry.m_text));
                m_isSomethingPassed = true;
            }
        }
        // Stops at the first column without an equality, even one with no condition at all,
        // because a later clustering column cannot extend the prefix past it.
        break;
    }
    // The result is the table itself, now carrying the filters, not a new object.
    return m_isSomethingPassed ? Support::SharedPtr<SQLEngine::DSIExtResultSet>(m_table.Get())
                               : Support::SharedPtr<SQLEngine::DSIExtResultSet>();
}

} // namespace CassandraODBC
} // namespace Orvel
