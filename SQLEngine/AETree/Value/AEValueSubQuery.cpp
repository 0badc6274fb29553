/*
 * Makes a relational query usable as a single value. The constructor marks what will be scanned
 * repeatedly, requires at least one column, and then derives the type and column attributes from
 * the first column. UpdateMetadata repeats that derivation later.
 */
#include "SQLEngine/AETree/Value/AEValueSubQuery.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEValueSubQuery.cpp";
} // namespace

AEValueSubQuery::AEValueSubQuery(AutoPtr<AERelationalExpr> query, bool isCorrelated)
    : AEUnaryExprT(std::move(query)), m_isCorrelated(isCorrelated)
{
    AERelationalExpr* operand = GetOperand();
    if (m_isCorrelated)
    {
        // A correlated query has each table node in its tree marked; otherwise only the top of the
        // query is.
        AETreeWalker walker(operand);
        while (walker.HasMore())
        {
            AENode* node = walker.GetNext();
            if (AE_NT_TABLE == node->GetNodeType())
            {
                node->GetAsRelationalExpr()->SetRepeatedlyScanned(true);
            }
        }
    }
    else
    {
        operand->SetRepeatedlyScanned(true);
    }
    // Must come before InitializeMetadata, which reads column 0 unconditionally.
    if (0 == operand->GetColumnCount())
    {
        throw AEInvalidAetException(MakeSourcePositionParameters("AEValueSubQuery", SOURCE_UNIT, __LINE__));
    }
    InitializeMetadata();
}

void AEValueSubQuery::InitializeMetadata()
{
    DSI::IColumn* column = GetOperand()->GetColumn(0);
    // SetMetadata takes ownership, so it gets a detached clone and the column keeps its own
    // record.
    SetMetadata(AEUtils::CloneSqlTypeMetadata(column->GetMetadata()).Detach());
    DSI::DSIColumnMetadata* own = GetOwnColumnMetadata();
    // Clamped because the field has 32 bits: a size of 5,000,000,000 is stored as 4,294,967,295,
    // where a plain cast would wrap to 705,032,704.
    own->m_columnLength = static_cast<uint32_t>(std::min<uint64_t>(column->GetColumnSize(), UINT32_MAX));
    // No row gives NULL, whatever the column.
    own->m_nullable = SQL_NULLABLE;
    own->m_collatingCoercibility = column->GetCollatingCoercibility();
    own->SetCollation(column->GetColumnMetadata()->GetCollation());
}

bool AEValueSubQuery::UpdateMetadata(DSIExtDataEngineContext*)
{
    // A change of length or collation alone is stored but answers false.
    return IsRetyped([this] { InitializeMetadata(); });
}

void AEValueSubQuery::Accept(AENodeVisitor* visitor)
{
    visitor->VisitValueSubQuery(this);
}

AENode* AEValueSubQuery::Clone() const
{
    return new AEValueSubQuery(*this);
}

orvel_wstring AEValueSubQuery::GetLogString() const
{
    return orvel_wstring(u"AEValueSubQuery");
}

} // namespace SQLEngine
} // namespace Orvel
