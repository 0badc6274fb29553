/*
 * Keeps what an execution attaches to a statement tree and works out which table columns the
 * statement reads. During a run the statement holds created nodes, detached expressions and shared
 * parameter data; ResetExecutionState drops these and unlinks the tree from its execution nodes
 * before the next run. GetReferencedTables walks the same tree, marks needed columns on the way
 * and caches the tables it finds. That cache survives a reset, as it depends on the tree and not
 * on a run.
 */
#include "SQLEngine/AETree/Statement/AEStatement.h"

#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEParameter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Statement/AEStatement.cpp";

// Whether the table's parent reads every column of its rows by position,
// through no column reference (a projection the data store took over leaves
// the table straight under a DISTINCT, a set operation or a sort): a node
// above that copies only needed columns would miss them otherwise.
bool IsReadWhole(AERelationalExpr* table)
{
    // A table without a parent has nobody above it that could read its rows by position.
    AENode* parent = table->GetParent();
    if (nullptr == parent)
    {
        return false;
    }
    // Other parents count as naming their columns through references, so a new node type that
    // reads rows by position has to be added here, or its columns stay unmarked.
    switch (parent->GetNodeType())
    {
    case AE_NT_DISTINCT:
    case AE_NT_UNION:
    case AE_NT_EXCEPT:
    case AE_NT_SORT:
    case AE_NT_TOP_N_SORT:
        return true;
    default:
        return false;
    }
}
} // namespace

AEStatement::~AEStatement()
{
    // The operands held by derived classes are already destroyed at this point, so the plain table
    // pointers may only be dropped, not followed.
    m_referencedTables.clear();
    m_parameterData.clear();
    m_detachedValueExprs.clear();
    m_ownedNodes.DeleteClear();
}

// Default answers for the downcasts declared in the header; a class such as AESearchedDelete
// overrides the one that names it. A new downcast needs both its declaration there and its
// definition here.
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEAlterTable, GetAsAlterTable, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AECreateIndex, GetAsCreateIndex, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AECreateTable, GetAsCreateTable, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AECreateView, GetAsCreateView, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEDropIndex, GetAsDropIndex, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEDropTable, GetAsDropTable, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEDropView, GetAsDropView, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEGrant, GetAsGrant, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEInsert, GetAsInsert, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEInsertDefaults, GetAsInsertDefaults, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEProcedure, GetAsProcedure, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AEQuery, GetAsQuery, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AERevoke, GetAsRevoke, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AESearchedDelete, GetAsSearchedDelete, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AESearchedUpdate, GetAsSearchedUpdate, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AESetCatalog, GetAsSetCatalog, SOURCE_UNIT)
AE_DEFINE_DEFAULT_DOWNCAST(AEStatement, AESetSchema, GetAsSetSchema, SOURCE_UNIT)

void AEStatement::AddOwnedNode(AENode* node)
{
    // The statement takes ownership: the node is deleted by the next ResetExecutionState or by the
    // destructor.
    m_ownedNodes.push_back(node);
}

void AEStatement::AddDetachedValueExpr(SharedPtr<AEValueExpr> expression)
{
    // The shared reference keeps the expression alive after it has left the tree, until the next
    // reset.
    m_detachedValueExprs.push_back(expression);
}

void AEStatement::ResetExecutionState()
{
    m_ownedNodes.DeleteClear();
    m_detachedValueExprs.clear();
    m_parameterData.clear();

    // The walk reaches only nodes still in the tree; detached expressions were released above and
    // are not unlinked one by one.
    AETreeWalker walker(this);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (node->IsValueExpr())
        {
            node->GetAsValueExpr()->SetExecutionNode(nullptr);
            // A column redirected to an indexed result of the last run.
            if (AE_NT_COLUMN == node->GetNodeType())
            {
                node->GetAsValueExpr()->GetAsColumn()->SetResolutionContext(nullptr);
            }
        }
        else if (node->IsRelationalExpr())
        {
            node->GetAsRelationalExpr()->SetExecutionNode(nullptr);
        }
    }
}

SharedPtr<ETParameterData> AEStatement::GetParameterData(AEParameter* parameter)
{
    // Checked first because the parameter's number is the key of the lookup below.
    if (nullptr == parameter)
    {
        RaiseInvalidArgument("GetParameterData", SOURCE_UNIT, __LINE__);
    }
    // For a new number the map makes an empty entry, and the reference lets the assignment below
    // fill it in place. If two nodes both have number 1, the second gets the first one's data and
    // its own input is not read.
    SharedPtr<ETParameterData>& entry = m_parameterData[parameter->GetParameterNumber()];
    if (entry.IsNull())
    {
        uint32_t length = 0;
        // Read in a statement of its own: the order in which constructor arguments are evaluated
        // is not fixed, so length could otherwise be taken before it is filled.
        const void* input = parameter->GetInputData(length);
        entry = new ETParameterData(input, length, parameter->IsDefaultValue(), parameter->GetOutputData());
    }
    return entry;
}

const std::vector<AERelationalExpr*>& AEStatement::GetReferencedTables()
{
    // A cached answer skips the marking too, so column references added to the tree after a fill
    // that found tables go unnoticed.
    if (!m_referencedTables.empty())
    {
        return m_referencedTables;
    }
    AETreeWalker walker(this);
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        if (AE_NT_TABLE != node->GetNodeType())
        {
            continue;
        }
        AERelationalExpr* table = node->GetAsRelationalExpr();
        // This marks columns but does not list the table: one with three columns under a DISTINCT
        // gets 0, 1 and 2 marked, yet is returned only if some column reference names it as well.
        if (IsReadWhole(table))
        {
            for (uint16_t column = 0; column < table->GetColumnCount(); ++column)
            {
                table->SetDataNeeded(column, true);
            }
        }
        const std::vector<AEColumn*>& columns = table->GetColumnReferences();
        for (AEColumn* column : columns)
        {
            // The mark goes to the expression the column itself names, under that column's number
            // there.
            column->GetNamedRelationalExpr()->SetDataNeeded(column->GetColumnNum(), true);
        }
        if (!columns.empty())
        {
            m_referencedTables.push_back(table);
        }
    }
    return m_referencedTables;
}

} // namespace SQLEngine
} // namespace Orvel
