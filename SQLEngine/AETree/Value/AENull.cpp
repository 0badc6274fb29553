/*
 * Implements the NULL node, which builds its type in GetMetadata on the first call and hands out
 * that same owned object afterwards.
 */
#include "SQLEngine/AETree/Value/AENull.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/EncodingRegistry.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AENull::AENull()
{
    GetOwnColumnMetadata()->m_collatingCoercibility = 0;
}

SqlTypeMetadata* AENull::GetMetadata()
{
    if (m_type.IsNull())
    {
        AutoPtr<SqlTypeMetadata> type =
            SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_WCHAR, false, 0);
        type->m_octetLength = EncodingRegistry::GetCodeUnitWidth(type->m_encoding);
        type->SetLengthOrIntervalPrecision(1);
        // Stored only once fully set up: if a step above throws, m_type stays null and the next
        // call starts again.
        m_type = std::move(type);
    }
    return m_type.Get();
}

void AENull::Accept(AENodeVisitor* visitor)
{
    visitor->VisitNull(this);
}

AENode* AENull::Clone() const
{
    // The copy starts with no type and builds its own.
    return new AENull(*this);
}

orvel_wstring AENull::GetLogString() const
{
    return orvel_wstring(u"AENull");
}

} // namespace SQLEngine
} // namespace Orvel
