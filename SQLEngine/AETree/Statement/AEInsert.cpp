/*
 * Represents an INSERT: target table, source rows and an optional column list, checked and typed
 * while it is built. The constructor first gives DEFAULT items and number literals types that suit
 * their target columns, then validates types and duplicate names. Targets are the listed columns,
 * or the table's own columns in order when no list is given, and source values are matched to them
 * by position. Clone copies the tree and then runs AECloneValidator, so that the copied columns
 * name the copied table.
 */
#include "SQLEngine/AETree/Statement/AEInsert.h"

#include "SQLEngine/AETree/AEMetadataUtils.h"
#include "SQLEngine/AETree/AENodeVisitor.h"
#include "SQLEngine/AETree/AEOperandPtr.h"
#include "SQLEngine/AETree/AESqlTypesLookupTable.h"
#include "SQLEngine/AETree/AETreeWalker.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Statement/AECloneValidator.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AEDefault.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Statement/AEInsert.cpp";

// True for integer, approximate or exact numeric types; the retyping of literals below applies
// only when both sides pass this test.
bool IsNumeric(const SqlTypeMetadata* type)
{
    return type->m_isInteger || type->m_isApproximateNumeric || type->m_isExactNumeric;
}

} // namespace

// A missing column list is replaced by an empty one, so the other methods can ask m_columnList for
// its child count without a null test.
AEInsert::AEInsert(AutoPtr<AETable> table, AutoPtr<AEValueList> columnList, AutoPtr<AERelationalExpr> source,
                   DSIExtDataEngineContext* context)
    : Template(std::move(table), std::move(source)),
      m_columnList(columnList.IsNull() ? AutoPtr<AEValueList>(new AEValueList()) : std::move(columnList)),
      m_context(context), m_isSourceScanned(false), m_isTargetInSource(false), m_isValidated(false)
{
    CheckRoomFor(m_columnList.Get());
    Adopt(m_columnList.Get());
    // Has to run before ValidateSemantics, which compares the types of the source columns and so
    // needs DEFAULT items and number literals already typed.
    ApplyTargetTypes();
    ValidateSemantics();
}

// Copies the flags along with the tree and does not type or validate again. The copied columns
// still name the source tree's table until Clone has run the validator.
AEInsert::AEInsert(const AEInsert& other)
    : Template(other), m_columnList(AEOperandPtr::CloneOf(other.m_columnList)), m_context(other.m_context),
      m_isSourceScanned(other.m_isSourceScanned), m_isTargetInSource(other.m_isTargetInSource),
      m_isValidated(other.m_isValidated)
{
    Adopt(m_columnList.Get());
}

AEInsert::~AEInsert() = default;

void AEInsert::Accept(AENodeVisitor* visitor)
{
    visitor->VisitInsert(this);
}

AENode* AEInsert::Clone() const
{
    // AutoPtr frees the copy if the validator throws, for instance when the source query contains
    // EXCEPT.
    AutoPtr<AEInsert> copy(new AEInsert(*this));
    AECloneValidator validator;
    copy->Accept(&validator);
    return copy.Detach();
}

orvel_wstring AEInsert::GetLogString() const
{
    return orvel_wstring(u"AEInsert");
}

uint64_t AEInsert::GetNumChildren() const
{
    // An empty column list is not shown as a child, so tree walkers see it only when the statement
    // names columns.
    return (m_columnList->GetNumChildren() > 0) ? 3 : 2;
}

const AENode* AEInsert::GetChild(uint64_t index) const
{
    return const_cast<AEInsert*>(this)->GetChild(index);
}

AENode* AEInsert::GetChild(uint64_t index)
{
    if (0 == m_columnList->GetNumChildren())
    {
        return Template::GetChild(index);
    }
    if (2 == index)
    {
        return m_columnList.Get();
    }
    if (index > 2)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return Template::GetChild(index);
}

uint16_t AEInsert::GetTargetCount() const
{
    const uint64_t named = m_columnList->GetNumChildren();
    // Without a column list each column of the table is a target, so the source must then supply a
    // value for all of them.
    return (named > 0) ? static_cast<uint16_t>(named) : GetLeftOperand()->GetColumnCount();
}

DSI::IColumn* AEInsert::GetTargetColumn(uint16_t index) const
{
    if (m_columnList->GetNumChildren() > 0)
    {
        // Each entry of the list is expected to be a column; the index must be below
        // GetTargetCount.
        return m_columnList->GetChild(index)->GetAsValueExpr()->GetAsColumn();
    }
    return const_cast<AETable*>(GetLeftOperand())->GetColumn(index);
}

void AEInsert::CheckValueCount()
{
    const uint16_t targets = GetTargetCount();
    const uint16_t values = GetRightOperand()->GetColumnCount();
    // Two listed columns with one value per row are refused with the parameters 1 and 2: the
    // number of values comes first, then the number of targets.
    if (targets != values)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidNumberInsertValues),
                                  {NumberConverter::ConvertUInt32ToWString(values),
                                   NumberConverter::ConvertUInt32ToWString(targets)});
    }
}

void AEInsert::ApplyTargetTypes()
{
    // Checked first, because the code below pairs values and targets by position.
    CheckValueCount();
    const uint16_t targetCount = GetTargetCount();
    std::vector<DSI::IColumn*> targets;
    for (uint16_t i = 0; i < targetCount; ++i)
    {
        targets.push_back(GetTargetColumn(i));
    }
    // Only row-building nodes are acted on. A source with neither kind, such as a plain query over
    // a table, passes through with its types unchanged.
    AETreeWalker walker(GetRightOperand());
    while (walker.HasMore())
    {
        AENode* node = walker.GetNext();
        const AENodeType type = node->GetNodeType();
        if (AE_NT_TABLE_CONSTRUCTOR == type)
        {
            // A table constructor's one child is the value list of its row.
            ApplyTargetTypes(node->GetChild(0), targets);
        }
        else if (AE_NT_INSERTION_TABLE == type)
        {
            // The VALUES rows of an INSERT are the insertion table's children.
            for (uint64_t i = 0; i < node->GetNumChildren(); ++i)
            {
                ApplyTargetTypes(node->GetChild(i), targets);
            }
        }
    }
}

// Adjusts one row in place: item i is matched with target i. DEFAULT items take the target's
// metadata, other items are checked for assignment, and number literals may then get a new SQL
// type.
void AEInsert::ApplyTargetTypes(AENode* row, const std::vector<DSI::IColumn*>& targets) const
{
    // Stops at the shorter of the two, since CheckValueCount compared the source's column count
    // and not the length of this particular row.
    for (uint64_t i = 0; (i < row->GetNumChildren()) && (i < targets.size()); ++i)
    {
        AENode* item = row->GetChild(i);
        if (AE_NT_DEFAULT == item->GetNodeType())
        {
            // DEFAULT takes its target's type; the column's record is
            // only read through it.
            item->GetAsValueExpr()->GetAsDefault()->SetMetadata(targets[i]->GetMetadata());
            continue;
        }
        // VALUES rows take their targets' types: a value no target type
        // accepts (a number into a date, a timestamp into a GUID) is
        // refused by its own type here, before anything is written.
        AEMetadataUtils::CheckAssignedValue(targets[i], item->GetAsValueExpr(),
                                            (nullptr == m_context) ? nullptr : m_context->GetCustomBehaviorProvider());
        // A negated number is typed as its literal.
        AELiteral* literal = AELiteral::GetNumberLiteral(item->GetAsValueExpr());
        // Anything that is neither a number literal nor a negated one, such as a string or an
        // expression, keeps the type it has.
        if (nullptr == literal)
        {
            continue;
        }
        const SqlTypeMetadata* target = targets[i]->GetMetadata();
        const SqlTypeMetadata* type = literal->GetMetadata();
        // Nothing to convert when the types already agree, and no numeric type to give when either
        // side is not numeric: 5 written to a character column stays an integer literal.
        if ((target->GetSqlType() == type->GetSqlType()) || !IsNumeric(target) || !IsNumeric(type))
        {
            continue;
        }
        // An exact numeric target passes its own type to the literal. For other numeric targets
        // the lookup table picks a type from both, so the literal does not simply take the
        // target's.
        literal->SetSqlType(target->m_isExactNumeric
                                ? target->GetSqlType()
                                : AESqlTypesLookupTable::GetResultType(
                                      AESqlTypesLookupTable::BOOLEAN_OPERATION, target, type));
    }
}

// May run again after construction. The type comparison is repeated on each run, while the value
// count and the duplicate search are skipped once a run has succeeded.
void AEInsert::ValidateSemantics()
{
    if (!m_isValidated)
    {
        CheckValueCount();
    }
    SqlDataTypeUtilities* utilities = SqlDataTypeUtilities::GetInstance();
    const uint16_t targetCount = GetTargetCount();
    const bool hasColumnList = m_columnList->GetNumChildren() > 0;
    for (uint16_t i = 0; i < targetCount; ++i)
    {
        const int16_t target = GetTargetColumn(i)->GetMetadata()->GetSqlType();
        const int16_t source = GetRightOperand()->GetColumn(i)->GetMetadata()->GetSqlType();
        // Compares the source column as a whole; the error names the target column and the type of
        // the source.
        if (!AEUtils::AreTypesCompatible(target, source))
        {
            orvel_wstring name;
            GetTargetColumn(i)->GetName(name);
            throw SESqlErrorException(SEUtils::MakeErrorInfo(IncompatibleInsertType),
                                      {name, utilities->GetSqlTypeName(source)});
        }
        if (hasColumnList && !m_isValidated)
        {
            // Starts after i, so each pair is compared once: for the list (a, b, a), i = 0 meets
            // its equal at j = 2 and column a is reported.
            for (uint16_t j = i + 1; j < targetCount; ++j)
            {
                if (m_columnList->GetChild(i)->IsEqual(m_columnList->GetChild(j)))
                {
                    orvel_wstring name;
                    m_columnList->GetChild(i)->GetAsValueExpr()->GetName(name);
                    throw SESqlErrorException(SEUtils::MakeErrorInfo(DuplicateInsertColumn), {name});
                }
            }
        }
    }
    AENode::ValidateSemantics();
    // Set only after all checks have passed; a run that throws leaves the flag as it was.
    m_isValidated = true;
}

// Searches the source tree for a node equal to the target table and remembers the answer, so later
// calls do not walk the tree again. The answer does not follow later changes to the source.
bool AEInsert::IsTargetTableInSource()
{
    if (!m_isSourceScanned)
    {
        AETreeWalker walker(GetRightOperand());
        while (walker.HasMore())
        {
            if (GetLeftOperand()->IsNodeEqual(walker.GetNext()))
            {
                m_isTargetInSource = true;
                break;
            }
        }
        // Set whether or not a match was found, so a negative answer is kept as well; clones
        // inherit it through the copy constructor.
        m_isSourceScanned = true;
    }
    return m_isTargetInSource;
}

} // namespace SQLEngine
} // namespace Orvel
