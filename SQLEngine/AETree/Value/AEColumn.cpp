#include "SQLEngine/AETree/Value/AEColumn.h"

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/Relational/AENamedRelationalExpr.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEColumn.cpp";
constexpr uint16_t NO_COLUMN = 65535;
} // namespace

AEColumn::AEColumn(AENamedRelationalExpr* expression, uint16_t columnNumber)
    : m_expression(expression), m_resolutionContext(nullptr), m_columnNumber(columnNumber),
      m_isRegistered(false)
{
    if ((nullptr == expression) || (NO_COLUMN == columnNumber))
    {
        RaiseInvalidArgument("AEColumn", SOURCE_UNIT, __LINE__);
    }
    m_expression->AddColumnReference(this);
    m_isRegistered = true;
}

AEColumn::AEColumn(const AEColumn& other)
    : AETerminalExprT<AEValueExpr>(other), m_expression(other.m_expression),
      m_resolutionContext(other.m_resolutionContext), m_columnNumber(other.m_columnNumber),
      m_isRegistered(false)
{
    m_expression->AddColumnReference(this);
    m_isRegistered = true;
}

AEColumn::~AEColumn()
{
    if (m_isRegistered)
    {
        m_expression->RemoveColumnReference(this);
    }
}

void AEColumn::Accept(AENodeVisitor* visitor)
{
    visitor->VisitColumn(this);
}

AENode* AEColumn::Clone() const
{
    return new AEColumn(*this);
}

Support::orvel_wstring AEColumn::GetLogString() const
{
    return Support::orvel_wstring(u"AEColumn");
}

bool AEColumn::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_COLUMN != other->GetNodeType()))
    {
        return false;
    }
    const AEColumn* column = other->GetAsValueExpr()->GetAsColumn();
    return (m_columnNumber == column->m_columnNumber) && (m_expression == column->m_expression) &&
           (m_resolutionContext == column->m_resolutionContext);
}

} // namespace SQLEngine
} // namespace Orvel
