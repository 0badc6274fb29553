/*
 * Each ORDER BY entry is first tried as a name from the select list. Failing that, it is built as
 * an expression, and an integer literal among those is read as a position. One loop pass appends
 * both the key and its AESortSpec, so index i means the same entry in both lists. The lists reach
 * the members only after the last entry has passed its checks. A caller therefore builds first,
 * takes the key list as the result, and then collects the matching specs with TakeSortSpecs.
 */
#include "SQLEngine/AEProcessor/AEBuilder/AESortKeyListBuilder.h"

#include <algorithm>
#include <vector>

#include "SQLEngine/AEProcessor/AEBuilder/AEQueryScope.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEColumnBuilder.h"
#include "SQLEngine/AEProcessor/AEBuilder/Value/AEValueExprBuilder.h"
#include "SQLEngine/AETree/AESemantics.h"
#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/Parser/PSFlagValue.h"
#include "SQLEngine/Parser/PSNonTerminalParseNode.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/AEBuilder/AESortKeyListBuilder.cpp";

// AESortSpec keeps the 0-based column number in 16 signed bits.
constexpr uint32_t MAX_SORT_POSITION = 32768;

[[noreturn]] void RaisePositionOutOfRange()
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(OrderByPositionNumberOutOfRange), {});
}

// The node type is tested first, so GetAsLiteral is called on literal nodes only.
bool IsIntegerLiteral(AEValueExpr* key)
{
    return (AE_NT_LITERAL == key->GetNodeType()) && (PS_LT_USINT == key->GetAsLiteral()->GetLiteralType());
}

} // namespace

// RequireScope runs in the base initializer, so the scope is checked before the select list. The
// select list is kept as a bare pointer and must outlive the builder.
AESortKeyListBuilder::AESortKeyListBuilder(AEQueryScope* scope, AEValueList* selectList)
    : AEBuilderBaseT(RequireScope(scope, "AESortKeyListBuilder")), m_selectList(selectList)
{
    if (nullptr == selectList)
    {
        throw SEInvalidArgumentException("AESortKeyListBuilder", SOURCE_UNIT, __LINE__);
    }
}

AutoPtr<std::vector<AESortSpec>> AESortKeyListBuilder::TakeSortSpecs()
{
    if (m_sortSpecs.IsNull())
    {
        throw SEInvalidOperationException("TakeSortSpecs", SOURCE_UNIT, __LINE__);
    }
    // The move empties the member, which is what makes a second call fail until another build
    // fills it again.
    return std::move(m_sortSpecs);
}

void AESortKeyListBuilder::VisitNonTerminalParseNode(PSNonTerminalParseNode* node)
{
    if (PS_NT_SORT_SPECIFICATION_LIST != node->GetNonTerminalType())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AESemantics::CheckNoDynamicParameters(node, orvel_wstring(u"ORDER BY"));
    // Both lists are locals until the loop ends, so an exception on a later entry does not leave
    // half a list in m_sortSpecs or m_result.
    AutoPtr<std::vector<AESortSpec>> sortKeys(new std::vector<AESortSpec>());
    sortKeys->reserve(node->GetChildCount());
    AutoPtr<AEValueList> keys(new AEValueList());
    for (uint64_t i = 0; i < node->GetChildCount(); ++i)
    {
        PSParseNode* item = node->GetChild(i);
        // Child 0 is the key and must be present. Child 1 is the ordering and may be absent, which
        // IsAscending handles.
        if (!IsNonTerminal(item, PS_NT_SORT_SPECIFICATION) || (2 != item->GetChildCount()) ||
            IsAbsent(item->GetChild(0)))
        {
            RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
        }
        PSParseNode* keyNode = item->GetChild(0);
        SharedPtr<AEValueExpr> key;
        uint16_t column = NOT_IN_SELECT_LIST;
        // Only a plain column reference is looked up by name. A reference that matches no
        // select-list item also gives -1 and is then built as an ordinary expression below.
        const int32_t position =
            IsNonTerminal(keyNode, PS_NT_COLUMN_REFERENCE) ? FindSelectListColumn(keyNode) : -1;
        if (position >= 0)
        {
            // A placeholder key: the sort reads the select-list column.
            key = SharedPtr<AEValueExpr>(new AELiteral(
                PS_LT_USINT, NumberConverter::ConvertUInt16ToWString(static_cast<uint16_t>(position)), false,
                true));
            column = static_cast<uint16_t>(position);
        }
        else
        {
            AEValueExprBuilder builder(m_queryScope);
            key = builder.Build(keyNode);
            // With ORDER BY 2 the literal stays as the key and the column becomes 1. Any other
            // expression keeps NOT_IN_SELECT_LIST.
            if (IsIntegerLiteral(key.Get()))
            {
                column = GetSortPosition(key.Get());
            }
            // These two checks cover built expressions and positions; a key matched by name does
            // not pass through them.
            AESemantics::CheckOrderByExpression(m_selectList, key);
            AESemantics::CheckLobSortKey(key.Get());
        }
        sortKeys->push_back(AESortSpec{column, IsAscending(item->GetChild(1))});
        keys->AddNode(key);
    }
    m_sortSpecs = std::move(sortKeys);
    m_result = std::move(keys);
}

int32_t AESortKeyListBuilder::FindSelectListColumn(PSParseNode* reference)
{
    if (4 != reference->GetChildCount())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    AEColumnName name;
    AEColumnBuilder::GetColumnName(m_queryScope->GetDataEngine()->GetContext(), reference, name);
    // Only the items the name answers best are candidates: an unquoted name
    // prefers its lower-case form to names equal to it ignoring case.
    std::vector<int32_t> grades;
    for (uint64_t i = 0; i < m_selectList->GetNumChildren(); ++i)
    {
        grades.push_back(m_selectList->GetChild(i)->GetAsValueExpr()->GradeQualifiedName(
            name, m_queryScope->IsCaseSensitive()));
    }
    // The empty case is separate because max_element would return the end iterator, which must not
    // be dereferenced. A best grade of 0 means that no item matches.
    const int32_t best = grades.empty() ? 0 : *std::max_element(grades.begin(), grades.end());
    int32_t found = -1;
    for (uint64_t i = 0; i < m_selectList->GetNumChildren(); ++i)
    {
        AEValueExpr* item = m_selectList->GetChild(i)->GetAsValueExpr();
        // Without the test for 0, a list in which nothing matches would make every item a
        // candidate. With grades 1, 2, 0 only the second item is considered, while 0, 2, 2 leaves
        // two candidates and ends in NonUniqueColRef.
        if ((0 == best) || (grades[i] != best))
        {
            continue;
        }
        // This comes before the duplicate test, so a second candidate without the flag is reported
        // as InvalidOrderByColumn, not as ambiguous.
        if (!item->IsReservedFlagSet())
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidOrderByColumn),
                                      {AEUtils::GetQualifiedColumnName(item)});
        }
        if (found >= 0)
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(NonUniqueColRef),
                                      {AEUtils::FormatQualifiedName(name)});
        }
        found = static_cast<int32_t>(i);
    }
    return found;
}

uint16_t AESortKeyListBuilder::GetSortPosition(AEValueExpr* key)
{
    uint32_t position = 0;
    // A literal that the converter rejects with an ErrorException is reported with the same SQL
    // error as a position outside the list.
    try
    {
        position = NumberConverter::ConvertWStringToUInt16(key->GetAsLiteral()->GetLiteralValue());
    }
    catch (const ErrorException&)
    {
        RaisePositionOutOfRange();
    }
    // Valid positions run from 1 to the select-list size, capped at 32768 so that the column
    // number is at most 32767. With three items, 3 gives column 2, while 0 and 4 are rejected.
    if ((0 == position) || (position > m_selectList->GetNumChildren()) || (position > MAX_SORT_POSITION))
    {
        RaisePositionOutOfRange();
    }
    return static_cast<uint16_t>(position - 1);
}

bool AESortKeyListBuilder::IsAscending(PSParseNode* ordering)
{
    if (IsAbsent(ordering))
    {
        return true;
    }
    if (PS_DT_FLAG != ordering->GetNodeType())
    {
        RaiseInvalidParseTree(SOURCE_UNIT, __LINE__);
    }
    // A flag other than PS_FLAG_ASC means descending.
    return PS_FLAG_ASC == ordering->GetFlagValue();
}

} // namespace SQLEngine
} // namespace Orvel
