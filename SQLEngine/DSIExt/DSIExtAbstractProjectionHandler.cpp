/*
 * Offers a projection's values to the data store one by one, then builds a table from what was
 * taken and fits the tree to it. m_valueMap records the values taken whole, while m_columnMap,
 * filled through the friend visitor, records base columns; both number their outputs from
 * m_nextOutputColumn. The result is either the new table alone or a select list rewritten over it.
 * Passdown does not clear the maps or the counter, so a handler object serves one projection.
 */
#include "SQLEngine/DSIExt/DSIExtAbstractProjectionHandler.h"

#include <vector>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AEProject.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AERename.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "SQLEngine/DSIExt/DSIExtColumnReference.h"
#include "SQLEngine/DSIExt/DSIExtProjectValPassdownVisitor.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtAbstractProjectionHandler.cpp";

// The value under any chain of renames.
AEValueExpr* SeeThroughRenames(AEValueExpr* value)
{
    while ((nullptr != value) && (AE_NT_RENAME == value->GetNodeType()))
    {
        value = static_cast<AERename*>(value)->GetOperand();
    }
    return value;
}

} // namespace

bool DSIExtAbstractProjectionHandler::PassdownProxyColumn(AEProxyColumn*, const orvel_wstring*)
{
    throw SEInvalidOperationException("PassdownProxyColumn", SOURCE_UNIT, __LINE__);
}

AutoPtr<AERelationalExpr> DSIExtAbstractProjectionHandler::Passdown(AEProject* projection)
{
    AERelationalExpr* operand = projection->GetOperand();
    AETable* oldTable =
        ((nullptr != operand) && (AE_NT_TABLE == operand->GetNodeType())) ? operand->GetAsTable() : nullptr;
    if (nullptr != oldTable)
    {
        // Recorded before any value is offered, because operations may ask GetTable for it and
        // RewriteColumns later compares column references with it.
        m_table = oldTable->GetTable();
    }
    AEValueList* values = projection->GetProjectionList();
    const uint64_t count = values->GetNumChildren();
    for (uint64_t i = 0; i < count; ++i)
    {
        AEValueExpr* value = values->GetChild(i)->GetAsValueExpr();
        DSIExtProjectValPassdownVisitor visitor(this);
        value->Accept(&visitor);
        if (!visitor.GetAnswer())
        {
            // A refused value gets no entry in m_valueMap; that absence is what sends it to
            // RewriteColumns below.
            visitor.PassdownColumnsOf(value);
            continue;
        }
        const uint16_t position = static_cast<uint16_t>(i);
        DSIExtColumnReference reference;
        // A bare column, renamed or not, shares the output column already mapped for it; anything
        // else takes the next free one. With m_columnMap {3: 0} and the counter at 1, column 3 AS
        // x gets output 0, while a taken sum gets output 1 and moves the counter to 2.
        if (GetColumnReference(SeeThroughRenames(value), reference) &&
            (0 != m_columnMap.count(static_cast<uint16_t>(reference.m_columnIndex))))
        {
            m_valueMap[position] = m_columnMap[static_cast<uint16_t>(reference.m_columnIndex)];
        }
        else
        {
            m_valueMap[position] = m_nextOutputColumn++;
        }
    }
    // Passdown itself has only read the tree up to here, so a null result can return without
    // undoing anything.
    SharedPtr<DSIExtResultSet> result = CreateResult();
    if (result.IsNull())
    {
        return AutoPtr<AERelationalExpr>();
    }
    AutoPtr<AETable> newTable(new AETable(result));
    if (nullptr != oldTable)
    {
        // The base columns in output-column order name the new table's
        // columns when they are all of it.
        std::map<uint16_t, uint16_t> inverted;
        // Swapping key and value lets the ordered map sort by output column: {4: 1, 7: 0} becomes
        // {0: 7, 1: 4}, which gives the base columns 7, 4.
        for (const auto& entry : m_columnMap)
        {
            inverted[entry.second] = entry.first;
        }
        std::vector<uint16_t> baseColumns;
        for (const auto& entry : inverted)
        {
            baseColumns.push_back(entry.second);
        }
        // A computed value occupies an output column without a base column, so the sizes then
        // differ and only the correlation name is carried over.
        if (baseColumns.size() == newTable->GetColumnCount())
        {
            newTable->AENamedRelationalExpr::ApplyNamesFrom(oldTable, baseColumns);
        }
        else if (!oldTable->GetCorrelationName().IsEmpty())
        {
            newTable->SetCorrelationName(oldTable->GetCorrelationName());
        }
    }
    if (m_valueMap.size() == count)
    {
        return AutoPtr<AERelationalExpr>(newTable.Detach());
    }
    for (uint64_t i = 0; i < count; ++i)
    {
        auto taken = m_valueMap.find(static_cast<uint16_t>(i));
        if (m_valueMap.end() != taken)
        {
            // The new column points at the table by raw pointer, so newTable must stay the same
            // object until the projection takes it over below.
            values->ReplaceNode(i, SharedPtr<AEValueExpr>(new AEColumn(newTable.Get(), taken->second)));
        }
        else
        {
            RewriteColumns(values->GetChild(i)->GetAsValueExpr(), newTable.Get());
        }
    }
    // The old operand is taken out last, since the naming and the rewriting above still work with
    // it and its columns.
    projection->TakeOperand();
    projection->SetOperand(AutoPtr<AERelationalExpr>(newTable.Detach()));
    return AutoPtr<AERelationalExpr>();
}

void DSIExtAbstractProjectionHandler::RewriteColumns(AEValueExpr* value, AENamedRelationalExpr* newTable)
{
    // Gathered first: replacing while walking would move the walk's ground.
    std::vector<std::pair<AEValueExpr*, uint16_t>> columns;
    AETreeWalker walker(value);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_COLUMN != node->GetNodeType())
        {
            continue;
        }
        AEValueExpr* column = node->GetAsValueExpr();
        DSIExtColumnReference reference;
        // Columns of other tables, such as those of an enclosing query, stay as they are; the test
        // is on the identity of the result set, not on names.
        if (!GetColumnReference(column, reference) || (reference.m_table.Get() != m_table.Get()))
        {
            continue;
        }
        auto mapped = m_columnMap.find(static_cast<uint16_t>(reference.m_columnIndex));
        if (m_columnMap.end() != mapped)
        {
            columns.emplace_back(column, mapped->second);
        }
    }
    for (const auto& column : columns)
    {
        AETreeManipulator::ReplaceValueExpr(column.first,
                                            SharedPtr<AEValueExpr>(new AEColumn(newTable, column.second)));
    }
}

} // namespace SQLEngine
} // namespace Orvel
