/*
 * Builds the LIKE node and settles the type under which its text is compared. The constructor
 * gives value and pattern to the binary base, attaches the optional escape as a third child and
 * then derives column attributes and comparison type, asking the coercion handler before falling
 * back on the lookup table. The child access and the escape's setter and taker share the one
 * pointer m_escape, so child 2 comes and goes with it. Taking or setting the escape later does not
 * derive the type again.
 */
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/Parser/PSNonTerminalType.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Boolean/AELikePredicate.cpp";

// The code under which an operand takes part in LIKE: its own for text,
// CHAR for a type that converts to CHAR.
int16_t GetLikeOperandType(int16_t sqlType)
{
    if (SqlDataTypeUtilities::GetInstance()->IsCharacterOrWide(sqlType))
    {
        return sqlType;
    }
    if (!AEUtils::AreTypesCompatible(SQL_CHAR, sqlType))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(LikePredicateRequiresCharTypes), {});
    }
    // Only the code used for the check and the fallback type becomes CHAR; the operand's own
    // metadata keeps its type.
    return SQL_CHAR;
}

} // namespace

AELikePredicate::AELikePredicate(DSIExtDataEngineContext* context, SharedPtr<AEValueExpr> value,
                                 SharedPtr<AEValueExpr> pattern, SharedPtr<AEValueExpr> escape)
    : Template(std::move(value), std::move(pattern))
{
    if (nullptr == context)
    {
        RaiseInvalidArgument("AELikePredicate", SOURCE_UNIT, __LINE__);
    }
    // Must come before InitializeMetadata, which reads m_escape to show the escape's column
    // attributes to the handler.
    if (!escape.IsNull())
    {
        SetEscapeCharacter(std::move(escape));
    }
    InitializeMetadata(context);
}

// The typing is not run again for a copy, since the context it needs was not kept.
AELikePredicate::AELikePredicate(const AELikePredicate& other)
    : Template(other), m_escape(AEOperandPtr::CloneOf(other.m_escape))
{
    // The cloned escape is a new node and has to be adopted by this copy; without ESCAPE there is
    // nothing to adopt.
    if (!m_escape.IsNull())
    {
        Adopt(m_escape.Get());
    }
}

void AELikePredicate::InitializeMetadata(DSIExtDataEngineContext* context)
{
    AEValueExpr* value = GetLeftOperand();
    AEValueExpr* pattern = GetRightOperand();
    const int16_t valueType = GetLikeOperandType(value->GetMetadata()->GetSqlType());
    const int16_t patternType = GetLikeOperandType(pattern->GetMetadata()->GetSqlType());
    // Works on the mapped codes, so a non-text operand that converts to CHAR is judged as CHAR.
    AESemantics::CheckComparisonOperandTypes(valueType, patternType, PS_NT_LIKE);

    ICoercionHandler* handler = context->GetCustomBehaviorProvider()->GetCoercionHandler();
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    // The general merge fills the record first; the handler below then receives it already merged
    // and can adjust it.
    AEMetadataUtils::MergeColumnMetadata(AEMetadataUtils::OP_LIKE, value->GetColumnMetadata(),
                                         pattern->GetColumnMetadata(), columnMetadata.Get());
    AutoPtr<DSI::DSIColumnMetadata> escape;
    if (!m_escape.IsNull())
    {
        // The handler gets a copy, so the escape operand's own record stays out of its reach. A
        // null pointer tells it that there is no ESCAPE.
        escape = AutoPtr<DSI::DSIColumnMetadata>(new DSI::DSIColumnMetadata(*m_escape->GetColumnMetadata()));
    }
    handler->UpdateLikeColumnMetadata(value->GetColumnMetadata(), pattern->GetColumnMetadata(), escape.Get(),
                                      columnMetadata.Get());

    // The handler sees the operands' real metadata, not the mapped codes. A null result means it
    // leaves the choice to the table below.
    AutoPtr<SqlTypeMetadata> type = handler->GetLikeResultMetadata(
        value->GetMetadata(), pattern->GetMetadata(), value->GetColumnSize(), pattern->GetColumnSize());
    if (type.IsNull())
    {
        // Both sides taken as unsigned: no integer widening for text.
        type = SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(
            AESqlTypesLookupTable::GetComparisonResultType(valueType, true, patternType, true), false, 0);
    }
    // Ownership passes to the node only here, so an exception in an earlier step leaves the
    // records to their AutoPtrs.
    SetColumnMetadata(columnMetadata.Detach());
    SetMetadata(type.Detach());
}

const AENode* AELikePredicate::GetChild(uint64_t index) const
{
    // The non-const overload only reads, so both share one set of index checks.
    return const_cast<AELikePredicate*>(this)->GetChild(index);
}

AENode* AELikePredicate::GetChild(uint64_t index)
{
    if (index < 2)
    {
        return Template::GetChild(index);
    }
    // Without ESCAPE, index 2 is refused just like 3 and above, in step with GetNumChildren.
    if ((2 != index) || m_escape.IsNull())
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_escape.Get();
}

SharedPtr<AEValueExpr> AELikePredicate::TakeEscapeCharacter()
{
    if (m_escape.IsNull())
    {
        RaiseInvalidOperation("TakeEscapeCharacter", SOURCE_UNIT, __LINE__);
    }
    // This second reference keeps the node alive while the member is emptied; the child count then
    // drops from 3 to 2.
    SharedPtr<AEValueExpr> escape = m_escape;
    m_escape = SharedPtr<AEValueExpr>();
    return escape;
}

void AELikePredicate::SetEscapeCharacter(SharedPtr<AEValueExpr> escape)
{
    if (escape.IsNull())
    {
        RaiseInvalidArgument("SetEscapeCharacter", SOURCE_UNIT, __LINE__);
    }
    if (!m_escape.IsNull())
    {
        RaiseInvalidOperation("SetEscapeCharacter", SOURCE_UNIT, __LINE__);
    }
    // Stands before the assignment so that an exception here leaves the predicate without an
    // escape, as it was.
    CheckRoomFor(escape.Get());
    m_escape = std::move(escape);
    // The parameter is empty after the move, so the node is reached through the member.
    Adopt(m_escape.Get());
}

void AELikePredicate::Accept(AENodeVisitor* visitor)
{
    visitor->VisitLikePredicate(this);
}

AENode* AELikePredicate::Clone() const
{
    return new AELikePredicate(*this);
}

orvel_wstring AELikePredicate::GetLogString() const
{
    return orvel_wstring(u"AELikePredicate");
}

} // namespace SQLEngine
} // namespace Orvel
