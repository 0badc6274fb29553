/*
 * Implements the node that gives its operand a new column name. The constructor and later renames
 * both go through SetName, which writes to the node's own column metadata and also records which
 * base column and table the value comes from.
 */
#include "SQLEngine/AETree/Value/AERename.h"

#include "SQLEngine/AETree/AENodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AERename.cpp";
} // namespace

AERename::AERename(SharedPtr<AEValueExpr> operand, const orvel_wstring& name) : AEUnaryValueExpr(std::move(operand))
{
    SetName(name);
}

void AERename::SetName(const orvel_wstring& name)
{
    if (name.IsNull() || name.IsEmpty())
    {
        RaiseInvalidArgument("SetName", SOURCE_UNIT, __LINE__);
    }
    DSI::DSIColumnMetadata* own = GetOwnColumnMetadata();
    // A null m_baseName means the origin is not yet recorded, an empty one that the operand has no
    // base column. Storing u"" in place of null keeps the two apart, so a later rename does not
    // ask the operand again.
    if (own->m_baseName.IsNull() && (nullptr != GetOperand()))
    {
        GetOperand()->GetBaseColumnName(own->m_baseName);
        if (own->m_baseName.IsNull())
        {
            own->m_baseName = orvel_wstring(u"");
        }
        // A renamed column is still its table's.
        if (!own->m_baseName.IsEmpty())
        {
            GetOperand()->GetTableName(own->m_tableName);
            GetOperand()->GetSchemaName(own->m_schemaName);
            GetOperand()->GetCatalogName(own->m_catalogName);
        }
    }
    own->Rename(name);
    own->m_unnamed = false;
}

void AERename::Accept(AENodeVisitor* visitor)
{
    visitor->VisitRename(this);
}

AENode* AERename::Clone() const
{
    return new AERename(*this);
}

orvel_wstring AERename::GetLogString() const
{
    return orvel_wstring(u"AERename: ") + GetOwnColumnMetadata()->m_name;
}

} // namespace SQLEngine
} // namespace Orvel
