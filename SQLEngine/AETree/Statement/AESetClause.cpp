/*
 * Checks and types the assignments of an UPDATE. Building a clause refuses a value its column
 * cannot take and then fits a numeric literal to the column's type, so later steps see the
 * adjusted literal. Duplicate columns can be found only across clauses, so the list checks for
 * them when it is validated. Clauses are reference counted and delete themselves on the last
 * release.
 */
#include "SQLEngine/AETree/Statement/AESetClause.h"

#include <set>

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AESetClause::AESetClause(SharedPtr<AEColumn> column, SharedPtr<AEValueExpr> value,
                         const DSIExtCustomBehaviorProvider* provider)
    : Template(std::move(column), std::move(value))
{
    // A value of a type the column takes no value of is refused before
    // any row is read.
    AEMetadataUtils::CheckAssignedValue(GetLeftOperand(), GetRightOperand(), provider);
    // A negated number is typed as its literal.
    AELiteral* assigned = AELiteral::GetNumberLiteral(GetRightOperand());
    // Only numeric literals are retyped; a column, parameter or other expression keeps its own
    // type.
    if (nullptr == assigned)
    {
        return;
    }
    SqlTypeMetadata* target = GetLeftOperand()->GetMetadata();
    SqlTypeMetadata* literal = assigned->GetMetadata();
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    // Equal types need no change, and a pair that is not numeric on both sides is left as it is
    // once the check above has accepted it.
    if ((target->GetSqlType() == literal->GetSqlType()) || !utilities->IsNumeric(target->GetSqlType()) ||
        !utilities->IsNumeric(literal->GetSqlType()))
    {
        return;
    }
    // An exact numeric column hands over its own type, so an INTEGER literal set into a SMALLINT
    // column becomes SMALLINT. For other numeric columns, such as DOUBLE, the lookup table picks
    // the type from the pair.
    const int16_t type = utilities->IsExactNumeric(target->GetSqlType())
                             ? target->GetSqlType()
                             : AESqlTypesLookupTable::GetResultType(AESqlTypesLookupTable::BOOLEAN_OPERATION,
                                                                    target, literal);
    assigned->SetSqlType(type);
}

void AESetClause::Release()
{
    // The count starts at 0: two retains need two releases, and the second one deletes the clause.
    // A release at 0 does nothing, so the count never goes negative.
    if ((m_refCount > 0) && (0 == --m_refCount))
    {
        delete this;
    }
}

void AESetClause::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSetClause(this);
}

AENode* AESetClause::Clone() const
{
    // The private copy constructor does not repeat the value check or the literal typing.
    return new AESetClause(*this);
}

orvel_wstring AESetClause::GetLogString() const
{
    return orvel_wstring(u"AESetClause");
}

void AESetClauseList::ValidateSemantics()
{
    // Exact code-unit order: names differing in case are distinct.
    std::set<orvel_wstring> names;
    for (uint64_t i = 0; i < GetNumChildren(); ++i)
    {
        orvel_wstring name;
        GetChild(i)->GetAsSetClause()->GetLeftOperand()->GetName(name);
        // The insert reports false for a name already in the set: for SET a = 1, b = 2, a = 3 the
        // third clause throws, with a as the error's parameter.
        if (!names.insert(name).second)
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(DuplicatedUpdateColumnName), {name});
        }
    }
    // Called last, so a duplicate name is reported before any error from the clauses themselves.
    AENode::ValidateSemantics();
}

void AESetClauseList::Accept(AENodeVisitor* visitor)
{
    visitor->VisitSetClauseList(this);
}

AENode* AESetClauseList::Clone() const
{
    return new AESetClauseList(*this);
}

orvel_wstring AESetClauseList::GetLogString() const
{
    return orvel_wstring(u"AESetClauseList");
}

} // namespace SQLEngine
} // namespace Orvel
