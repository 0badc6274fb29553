/*
 * Turns conditions on one table into predicates an index can serve. ExtractIndexablePredicates
 * sends each conjunct by node type to a handler, which resolves the column with GetColumnIndex,
 * checks through SeeksEqual or IsSeekCompatible that the value's type can form a key, and appends
 * to the output. Inequalities may first wait in two maps, local to one extraction, until an
 * opposite bound of the same column arrives; what is still waiting at the end becomes one-sided
 * ranges. A condition of no use to an index is passed over without an error, so the output can
 * hold fewer predicates than there were conjuncts.
 */
#include "SQLEngine/AEProcessor/Indexes/AEIndexUtilities.h"

#include <sqlext.h>

#include <algorithm>
#include <initializer_list>
#include <string>

#include "SQLEngine/AEProcessor/AEManipulator/AETreeManipulator.h"
#include "SQLEngine/AEProcessor/Indexes/AEEqualityPredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AEInIndexablePredicate.h"
#include "SQLEngine/AEProcessor/Indexes/AEPrefixPredicate.h"
#include "SQLEngine/AETree/Boolean/AEComparison.h"
#include "SQLEngine/AETree/Boolean/AEInPredicate.h"
#include "SQLEngine/AETree/Boolean/AELikePredicate.h"
#include "SQLEngine/AETree/Boolean/AENot.h"
#include "SQLEngine/AETree/Boolean/AENullPredicate.h"
#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/Value/AEColumn.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEProxyColumn.h"
#include "SQLEngine/AETree/Value/AEValueList.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AEProcessor/Indexes/AEIndexUtilities.cpp";

// The first element of a value list operand; null for an empty list.
AEValueExpr* FirstElement(AENode* list)
{
    return ((nullptr == list) || (0 == list->GetNumChildren())) ? nullptr
                                                                : list->GetChild(0)->GetAsValueExpr();
}

// The text of a character-string literal; false for anything else (a
// parameter, an expression).
bool ReadCharacterLiteral(AEValueExpr* expression, orvel_wstring& text)
{
    // On a false return the text is left as it was, so callers must test the result before using
    // it. Number literals are refused too, since just the character-string literal type passes.
    if ((nullptr == expression) || (AE_NT_LITERAL != expression->GetNodeType()))
    {
        return false;
    }
    AELiteral* literal = expression->GetAsLiteral();
    if (PS_LT_CHARSTR != literal->GetLiteralType())
    {
        return false;
    }
    text = literal->GetLiteralValue();
    return true;
}

// Patterns are scanned by code point, so an escape character outside the
// basic plane is one character.
std::u32string ToCodePoints(const orvel_wstring& text)
{
    std::u32string points;
    for (int32_t i = 0; i < text.GetLength();)
    {
        const char32_t point = static_cast<char32_t>(text.CodePointAt(i));
        points.push_back(point);
        // A code point above 0xFFFF fills two UTF-16 units, so the index must skip both; a step of
        // one would read the second half of the pair as a character of its own.
        i += (point > 0xFFFF) ? 2 : 1;
    }
    return points;
}

// The reverse of ToCodePoints: a point above 0xFFFF is split into a surrogate pair. For 0x1F600
// the offset is 0xF600; its upper bits give 0xD800 + 0x3D = 0xD83D and its lower ten bits give
// 0xDC00 + 0x200 = 0xDE00.
orvel_wstring FromCodePoints(const std::u32string& points)
{
    std::u16string units;
    for (char32_t point : points)
    {
        if (point > 0xFFFF)
        {
            units.push_back(static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF)));
        }
        else
        {
            units.push_back(static_cast<char16_t>(point));
        }
    }
    return orvel_wstring(units);
}

// The first position of the character that is not escaped; npos for none.
size_t FindUnescaped(const std::u32string& pattern, char32_t character, const std::set<int32_t>& escaped)
{
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        // The escaped set holds indexes into this same code point sequence, so pattern and set
        // must come from one scan.
        if ((character == pattern[i]) && (0 == escaped.count(static_cast<int32_t>(i))))
        {
            return i;
        }
    }
    return std::u32string::npos;
}

bool IsOneOf(int16_t sqlType, std::initializer_list<int16_t> types)
{
    return std::find(types.begin(), types.end(), sqlType) != types.end();
}

// The interval column types a value of an interval type can seek on.
bool IsIntervalSeekCompatible(int16_t valueType, int16_t columnType)
{
    // YEAR 101, MONTH 102, DAY 103, HOUR 104, MINUTE 105, SECOND 106,
    // YEAR TO MONTH 107, DAY TO HOUR 108, DAY TO MINUTE 109, DAY TO SECOND
    // 110, HOUR TO MINUTE 111, HOUR TO SECOND 112, MINUTE TO SECOND 113.
    switch (valueType)
    {
    // The rule behind the lists: the column's last field must be as fine as the value's or finer,
    // and year-month types never mix with day-time types. A DAY TO HOUR value of 1 day 5 hours can
    // seek a MINUTE column, but not a DAY column, which has no place for the 5 hours.
    case SQL_INTERVAL_YEAR:
        return IsOneOf(columnType, {SQL_INTERVAL_YEAR, SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH});
    case SQL_INTERVAL_MONTH:
    case SQL_INTERVAL_YEAR_TO_MONTH:
        return IsOneOf(columnType, {SQL_INTERVAL_MONTH, SQL_INTERVAL_YEAR_TO_MONTH});
    case SQL_INTERVAL_DAY:
        return IsOneOf(columnType, {SQL_INTERVAL_DAY, SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE,
                                    SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_HOUR, SQL_INTERVAL_DAY_TO_MINUTE,
                                    SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE,
                                    SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND});
    case SQL_INTERVAL_HOUR:
    case SQL_INTERVAL_DAY_TO_HOUR:
        return IsOneOf(columnType,
                       {SQL_INTERVAL_HOUR, SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_HOUR,
                        SQL_INTERVAL_DAY_TO_MINUTE, SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE,
                        SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND});
    case SQL_INTERVAL_MINUTE:
    case SQL_INTERVAL_DAY_TO_MINUTE:
    case SQL_INTERVAL_HOUR_TO_MINUTE:
        return IsOneOf(columnType, {SQL_INTERVAL_MINUTE, SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_MINUTE,
                                    SQL_INTERVAL_DAY_TO_SECOND, SQL_INTERVAL_HOUR_TO_MINUTE,
                                    SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND});
    case SQL_INTERVAL_SECOND:
    case SQL_INTERVAL_DAY_TO_SECOND:
    case SQL_INTERVAL_HOUR_TO_SECOND:
    case SQL_INTERVAL_MINUTE_TO_SECOND:
        return IsOneOf(columnType, {SQL_INTERVAL_SECOND, SQL_INTERVAL_DAY_TO_SECOND,
                                    SQL_INTERVAL_HOUR_TO_SECOND, SQL_INTERVAL_MINUTE_TO_SECOND});
    default:
        return false;
    }
}

} // namespace

void AEIndexUtilities::ExtractIndexablePredicates(AETable* table,
                                                  const std::vector<AEBooleanExpr*>& conjuncts,
                                                  AutoVector<AEIndexablePredicate>& output)
{
    // Both maps live for this one call, so bounds are paired only among the conjuncts passed
    // together.
    PendingBounds lowerBounds;
    PendingBounds upperBounds;
    for (AEBooleanExpr* conjunct : conjuncts)
    {
        if (nullptr == conjunct)
        {
            throw SEInvalidArgumentException("ExtractIndexablePredicates", SOURCE_UNIT, __LINE__);
        }
        AEIndexablePredicate* nullTest = nullptr;
        switch (conjunct->GetNodeType())
        {
        case AE_NT_COMPARISON:
            // A <> excludes one key and so names neither a key nor a single range. It has to be
            // filtered out here, because the final switch of ProcessComparison throws for an
            // operator it does not list.
            if (SE_COMP_NE != conjunct->GetAsComparison()->GetComparisonOp())
            {
                ProcessComparison(table, conjunct->GetAsComparison(), lowerBounds, upperBounds, output);
            }
            break;
        case AE_NT_IN_PREDICATE:
            ProcessInPredicate(table, conjunct->GetAsInPredicate(), output);
            break;
        case AE_NT_OR:
            ProcessDisjunction(table, conjunct, output);
            break;
        case AE_NT_LIKE_PREDICATE:
            ProcessLikePredicate(table, conjunct->GetAsLikePredicate(), output);
            break;
        case AE_NT_NOT:
        {
            AEBooleanExpr* operand = conjunct->GetAsNot()->GetOperand();
            // Of the negations, just NOT over a NULL test is used. The whole NOT node is passed as
            // the source, so that the predicate refers to the full conjunct and not to the inner
            // test, which means the opposite.
            if (AE_NT_NULL_PREDICATE == operand->GetNodeType())
            {
                nullTest = MakeNullPredicate(table, conjunct, operand->GetAsNullPredicate(), false);
            }
            break;
        }
        case AE_NT_NULL_PREDICATE:
            nullTest = MakeNullPredicate(table, conjunct, conjunct->GetAsNullPredicate(), true);
            break;
        default:
            break;
        }
        if (nullptr != nullTest)
        {
            output.push_back(nullTest);
        }
    }
    // The maps are ordered by table and then column, which makes the order of these leftovers
    // independent of the order of the conjuncts.
    for (const auto& lower : lowerBounds)
    {
        // Pairing leaves no key pending on both sides.
        if (upperBounds.count(lower.first) > 0)
        {
            throw SEInvalidOperationException("ExtractIndexablePredicates", SOURCE_UNIT, __LINE__);
        }
        output.push_back(new AERangePredicate(lower.first.first, lower.first.second, &lower.second, nullptr));
    }
    for (const auto& upper : upperBounds)
    {
        output.push_back(new AERangePredicate(upper.first.first, upper.first.second, nullptr, &upper.second));
    }
}

void AEIndexUtilities::ProcessComparison(AETable* table, AEComparison* comparison, PendingBounds& lowerBounds,
                                         PendingBounds& upperBounds, AutoVector<AEIndexablePredicate>& output)
{
    AEValueExpr* left = FirstElement(comparison->GetLeftOperand());
    AEValueExpr* right = FirstElement(comparison->GetRightOperand());
    if ((nullptr == left) || (nullptr == right))
    {
        return;
    }
    const bool isLeftOfTable = ReferencesRelation(table, left);
    const bool isRightOfTable = ReferencesRelation(table, right);
    // One side must refer to the table and the other must not. With both (c1 = c2 of the same
    // table) the value changes from row to row and cannot be a key; with neither there is no
    // column to seek.
    if (isLeftOfTable == isRightOfTable)
    {
        return;
    }
    AEValueExpr* columnSide = isLeftOfTable ? left : right;
    AEValueExpr* value = isLeftOfTable ? right : left;
    // An expression over a column (c + 1) is not indexable.
    const uint16_t column = GetColumnIndex(table, columnSide);
    if (NO_COLUMN == column)
    {
        return;
    }
    const SqlTypeMetadata* columnType = table->GetColumn(column)->GetMetadata();
    // Equality has its own, partly wider test: a NULL, or a value of a data store's own type, may
    // be sought by equality, while a column with a custom type code takes no range at all.
    const bool isCompatible = (SE_COMP_EQ == comparison->GetComparisonOp())
                                  ? SeeksEqual(value, columnType)
                                  : IsSeekCompatible(value->GetMetadata(), columnType);
    if (!isCompatible)
    {
        return;
    }
    switch (comparison->GetComparisonOp())
    {
    case SE_COMP_EQ:
        output.push_back(new AEEqualityPredicate(comparison, table, column, value));
        return;
    case SE_COMP_GT:
    case SE_COMP_GE:
    case SE_COMP_LT:
    case SE_COMP_LE:
        // The flag tells that the column stands on the right, in which case ProcessInequality
        // swaps the operator. Equality needs no such care, being the same both ways round.
        ProcessInequality(table, comparison, !isLeftOfTable, column, value, lowerBounds, upperBounds, output);
        return;
    default:
        throw SEInvalidOperationException("ProcessComparison", SOURCE_UNIT, __LINE__);
    }
}

void AEIndexUtilities::ProcessInequality(AETable* table, AEComparison* comparison, bool isColumnRight,
                                         uint16_t column, AEValueExpr* value, PendingBounds& lowerBounds,
                                         PendingBounds& upperBounds, AutoVector<AEIndexablePredicate>& output)
{
    // 5 > c is c < 5.
    SEComparisonType comparisonOp = comparison->GetComparisonOp();
    // From here on the operator reads as if the column stood on the left. This must come before
    // the inclusive flag and the choice of side are worked out, or 5 > c would be filed as a lower
    // bound.
    if (isColumnRight)
    {
        comparisonOp = FlipComparisonOp(comparisonOp);
    }
    if (nullptr == value)
    {
        throw SEInvalidArgumentException("ProcessInequality", SOURCE_UNIT, __LINE__);
    }
    AERangeBound bound;
    bound.m_source = comparison;
    bound.m_value = value;
    bound.m_isInclusive = (SE_COMP_GE == comparisonOp) || (SE_COMP_LE == comparisonOp);
    const BoundKey key(table, column);
    switch (comparisonOp)
    {
    case SE_COMP_GT:
    case SE_COMP_GE:
    {
        // A lower bound first looks for a waiting upper bound and is stored only if there is none.
        // The other branch mirrors this, which is why a key is never pending on both sides.
        auto pending = upperBounds.find(key);
        if (upperBounds.end() == pending)
        {
            // emplace does not replace an existing entry. With c > 1, c > 5, c < 9 the second
            // bound is dropped and the range runs from 1 to 9, which is wider than the condition
            // but loses no row.
            lowerBounds.emplace(key, bound);
            return;
        }
        output.push_back(new AERangePredicate(table, column, &bound, &pending->second));
        // The entry is erased after the predicate has been built from it, as erasing destroys the
        // bound. The key is then free again: c > 1, c < 9, c < 7 gives the range 1 to 9 and, at
        // the end, a separate range below 7.
        upperBounds.erase(pending);
        return;
    }
    case SE_COMP_LT:
    case SE_COMP_LE:
    {
        auto pending = lowerBounds.find(key);
        if (lowerBounds.end() == pending)
        {
            upperBounds.emplace(key, bound);
            return;
        }
        output.push_back(new AERangePredicate(table, column, &pending->second, &bound));
        lowerBounds.erase(pending);
        return;
    }
    default:
        throw SEInvalidOperationException("ProcessInequality", SOURCE_UNIT, __LINE__);
    }
}

// Swapping operands is not negation: the inclusive part stays, so >= becomes <= and not <.
// Equality is refused although it would be its own mirror image, as ProcessInequality is not
// called for it.
SEComparisonType AEIndexUtilities::FlipComparisonOp(SEComparisonType comparisonOp)
{
    switch (comparisonOp)
    {
    case SE_COMP_GT:
        return SE_COMP_LT;
    case SE_COMP_GE:
        return SE_COMP_LE;
    case SE_COMP_LT:
        return SE_COMP_GT;
    case SE_COMP_LE:
        return SE_COMP_GE;
    default:
        throw SEInvalidArgumentException("FlipComparisonOp", SOURCE_UNIT, __LINE__);
    }
}

void AEIndexUtilities::ProcessInPredicate(AETable* table, AEInPredicate* in,
                                          AutoVector<AEIndexablePredicate>& output)
{
    const uint16_t column = GetColumnIndex(table, FirstElement(in->GetLeftOperand()));
    if (NO_COLUMN == column)
    {
        return;
    }
    // A seek takes a node per value: a literal list is made into one.
    AENode* list = in->GetValueList();
    // An IN over a sub-query, or over values of the table itself, gives
    // nothing.
    if ((nullptr == list) || ReferencesRelation(table, list))
    {
        return;
    }
    const SqlTypeMetadata* columnType = table->GetColumn(column)->GetMetadata();
    // One unsuitable value rejects the whole list. Seeking just the others would miss the rows
    // that match the value left out.
    for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
    {
        if (!SeeksEqual(list->GetChild(i)->GetAsValueExpr(), columnType))
        {
            return;
        }
    }
    output.push_back(new AEInIndexablePredicate(in, table, column));
}

void AEIndexUtilities::ProcessDisjunction(AETable* table, AEBooleanExpr* disjunction,
                                          AutoVector<AEIndexablePredicate>& output)
{
    // Stays NO_COLUMN until the first branch fixes the column; later branches have to agree with
    // it.
    uint16_t column = NO_COLUMN;
    std::vector<AEValueExpr*> values;
    // Left operands first: the values keep their written order.
    std::vector<AENode*> pending = {disjunction};
    // Walks the OR tree with an explicit stack instead of recursion. It is all or nothing: a
    // branch that does not fit returns before anything is appended, because rows matching that
    // branch would be missed by a seek on the rest.
    while (!pending.empty())
    {
        AENode* node = pending.back();
        pending.pop_back();
        AENode* columnSide = nullptr;
        std::vector<AENode*> found;
        switch (node->GetNodeType())
        {
        case AE_NT_OR:
            // The right child is pushed first so that the left one is popped first. For (a = 1 OR
            // a = 2) OR a = 3 the values come out as 1, 2, 3.
            pending.push_back(node->GetChild(1));
            pending.push_back(node->GetChild(0));
            continue;
        case AE_NT_COMPARISON:
        {
            AEComparison* comparison = node->GetAsBooleanExpr()->GetAsComparison();
            AENode* left = comparison->GetLeftOperand();
            AENode* right = comparison->GetRightOperand();
            // Both sides must have exactly one element, which keeps row comparisons such as (a, b)
            // = (1, 2) out of a list of single values.
            if ((SE_COMP_EQ != comparison->GetComparisonOp()) || (1 != left->GetNumChildren()) ||
                (1 != right->GetNumChildren()))
            {
                return;
            }
            const bool isLeftOfTable = ReferencesRelation(table, left);
            // If neither side refers to the table, the right side is taken as the column and
            // GetColumnIndex then rejects it. If both do, the left is taken and the value check
            // below rejects the right.
            columnSide = isLeftOfTable ? left : right;
            found.push_back((isLeftOfTable ? right : left)->GetChild(0));
            break;
        }
        case AE_NT_IN_PREDICATE:
        {
            AEInPredicate* in = node->GetAsBooleanExpr()->GetAsInPredicate();
            AENode* list = in->GetValueList();
            if ((nullptr == list) || (1 != in->GetLeftOperand()->GetNumChildren()))
            {
                return;
            }
            columnSide = in->GetLeftOperand();
            for (uint64_t i = 0; i < list->GetNumChildren(); ++i)
            {
                found.push_back(list->GetChild(i));
            }
            break;
        }
        default:
            return;
        }
        const uint16_t own = GetColumnIndex(table, FirstElement(columnSide));
        // Rejects a branch without a plain column of the table, or with another column than
        // before: for a = 1 OR b = 2, a seek on a would miss rows where just b matches.
        if ((NO_COLUMN == own) || ((NO_COLUMN != column) && (own != column)))
        {
            return;
        }
        column = own;
        for (AENode* value : found)
        {
            // A value of the table itself is no key to seek.
            if (ReferencesRelation(table, value) ||
                !SeeksEqual(value->GetAsValueExpr(), table->GetColumn(column)->GetMetadata()))
            {
                return;
            }
            values.push_back(value->GetAsValueExpr());
        }
    }
    output.push_back(new AEInIndexablePredicate(disjunction, table, column, std::move(values)));
}

// Decides from the narrowest case to the widest, and the order matters: NULL first, then a literal
// or parameter of the column's exact SQL type, then the refusal of text against numbers, and last
// the class and type rules. Moved up, the last step could accept text for a number column, since
// IsSeekCompatible does not refuse that pair.
bool AEIndexUtilities::SeeksEqual(AEValueExpr* value, const SqlTypeMetadata* columnType)
{
    const SqlTypeMetadata* valueType = value->GetMetadata();
    const bool isLiteral = AE_NT_LITERAL == value->GetNodeType();
    if ((AE_NT_NULL == value->GetNodeType()) ||
        (isLiteral && (PS_LT_NULL == value->GetAsLiteral()->GetLiteralType())))
    {
        // Equals no key.
        return true;
    }
    // A parameter compared with the column took the column's type (without
    // a data store's own type code): it seeks as its one execution sends it.
    const bool isGiven = (AE_NT_PARAMETER == value->GetNodeType()) || isLiteral;
    // Compares SQL types alone, so a literal or parameter passes here even when the column carries
    // a custom type code.
    if (isGiven && (valueType->GetSqlType() == columnType->GetSqlType()))
    {
        return true;
    }
    // Text against a number is compared, which refuses text that is no
    // number naming the column; a seek's conversion could not name it.
    const bool isNumberColumn =
        columnType->m_isInteger || columnType->m_isExactNumeric || columnType->m_isApproximateNumeric;
    if (valueType->IsCharacterOrWide() && isNumberColumn)
    {
        return false;
    }
    // A literal or parameter of the column's class (text against text,
    // a number against a number) converts to the key it equals, or tells
    // that none does; a column of another relation keeps the type's rule.
    const bool isSameClass =
        (valueType->IsCharacterOrWide() && columnType->IsCharacterOrWide()) ||
        ((valueType->m_isInteger || valueType->m_isExactNumeric || valueType->m_isApproximateNumeric) &&
         isNumberColumn);
    // An integer literal against a decimal column passes by class. A column of another relation is
    // not given, so it goes to IsEqualitySeekCompatible, which also demands a matching custom type
    // code where the column has one.
    return (isGiven && isSameClass) || IsEqualitySeekCompatible(valueType, columnType);
}

void AEIndexUtilities::ProcessLikePredicate(AETable* table, AELikePredicate* like,
                                            AutoVector<AEIndexablePredicate>& output)
{
    const uint16_t column = GetColumnIndex(table, like->GetLeftOperand());
    orvel_wstring patternText;
    if ((NO_COLUMN == column) || !ReadCharacterLiteral(like->GetRightOperand(), patternText))
    {
        return;
    }
    const std::u32string pattern = ToCodePoints(patternText);
    // A cheap first test that counts escaped signs as well. It also comes before the ESCAPE check,
    // so a pattern without any percent sign returns before its escape character is looked at.
    if (std::u32string::npos == pattern.find(U'%'))
    {
        return;
    }
    std::set<int32_t> escaped;
    if (nullptr != like->GetEscapeCharacter())
    {
        orvel_wstring escapeText;
        if (!ReadCharacterLiteral(like->GetEscapeCharacter(), escapeText))
        {
            // An escape that is no literal, such as a parameter, has no known text here, so which
            // signs are wildcards cannot be told.
            return;
        }
        const std::u32string escape = ToCodePoints(escapeText);
        // The length is taken in code points, so a character stored as a surrogate pair counts as
        // one.
        if ((1 != escape.size()) || (U'%' == escape[0]) || (U'_' == escape[0]))
        {
            throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidEscapeChar), {escapeText});
        }
        for (size_t i = 0; i + 1 < pattern.size(); ++i)
        {
            const char32_t next = pattern[i + 1];
            // An escape character counts as one only before itself, an underscore or a percent
            // sign; before anything else it stays an ordinary character of the prefix.
            if ((escape[0] == pattern[i]) && ((escape[0] == next) || (U'_' == next) || (U'%' == next)))
            {
                escaped.insert(static_cast<int32_t>(i + 1));
                // Skips the character just escaped, so that it cannot start a pair itself. In !!%
                // with escape ! position 1 is escaped and the percent sign at 2 stays a wildcard;
                // without the skip the second ! would escape it.
                ++i;
            }
        }
    }
    const size_t firstPercent = FindUnescaped(pattern, U'%', escaped);
    // Reached when each percent sign is escaped, as in 50!% with escape !, where the sign at
    // position 3 is plain text and no wildcard run remains.
    if (std::u32string::npos == firstPercent)
    {
        return;
    }
    const size_t firstUnderscore = FindUnescaped(pattern, U'_', escaped);
    size_t cut = firstPercent;
    bool isExact = false;
    if (std::u32string::npos != firstUnderscore)
    {
        // The fixed text ends at the first wildcard of either kind: a_c% is cut at 1 and gives the
        // prefix a. The predicate is then not exact, as the prefix alone does not check the rest
        // of the pattern.
        cut = std::min(firstPercent, firstUnderscore);
    }
    else
    {
        // Exact means that having the prefix is the whole condition, so nothing but percent signs
        // may follow. ab% and ab%% are exact with prefix ab, while ab%c has the same prefix but is
        // not.
        isExact = (std::u32string::npos == pattern.find_first_not_of(U'%', firstPercent));
    }
    // The prefix starts at position 0, so the positions found in the whole pattern still hold for
    // it. The cut falls on an unescaped wildcard and therefore never parts an escape character
    // from the one it escapes.
    const orvel_wstring prefix = RemoveEscapeCharacters(FromCodePoints(pattern.substr(0, cut)), escaped);
    if (isExact && prefix.IsEmpty())
    {
        // Only "%" signs: every value that is not NULL.
        output.push_back(new AEIndexablePredicate(AE_INDEX_IS_NOT_NULL, like, table, column));
    }
    else if (!prefix.IsEmpty())
    {
        output.push_back(new AEPrefixPredicate(like, table, column, prefix, isExact));
    }
}

orvel_wstring AEIndexUtilities::RemoveEscapeCharacters(const orvel_wstring& text,
                                                       const std::set<int32_t>& escaped)
{
    if (escaped.empty())
    {
        return text;
    }
    // Positions count code points.
    const std::u32string points = ToCodePoints(text);
    std::u32string kept;
    for (size_t j = 0; j < points.size(); ++j)
    {
        // Position j is dropped when the one after it is escaped. For a!%b with the set {2}, index
        // 1 goes and a%b is left; for !! with {1}, the first goes and the second is kept.
        if (0 == escaped.count(static_cast<int32_t>(j + 1)))
        {
            kept.push_back(points[j]);
        }
    }
    return FromCodePoints(kept);
}

AEIndexablePredicate* AEIndexUtilities::MakeNullPredicate(AETable* table, AEBooleanExpr* source,
                                                          AENullPredicate* nullPredicate, bool isNull)
{
    // (a, b) IS NULL tests every element: a test of its first column alone
    // would select rows the condition does not.
    AEValueList* operand = nullPredicate->GetOperand();
    if ((nullptr == operand) || (1 != operand->GetNumChildren()))
    {
        return nullptr;
    }
    const uint16_t column = GetColumnIndex(table, FirstElement(operand));
    if (NO_COLUMN == column)
    {
        return nullptr;
    }
    // The source is the full conjunct, which for IS NOT NULL may be the NOT around the test. The
    // caller takes over the new object.
    return new AEIndexablePredicate(isNull ? AE_INDEX_IS_NULL : AE_INDEX_IS_NOT_NULL, source, table, column);
}

uint16_t AEIndexUtilities::GetColumnIndex(AETable* table, AEValueExpr* expression)
{
    if (nullptr == expression)
    {
        return NO_COLUMN;
    }
    if (AE_NT_COLUMN == expression->GetNodeType())
    {
        AEColumn* column = expression->GetAsColumn();
        // Compares node addresses, not table names: a column belonging to another relation node is
        // not a column of this table, even if both nodes stand for the same stored table.
        return (static_cast<AERelationalExpr*>(column->GetNamedRelationalExpr()) == table)
                   ? column->GetColumnNum()
                   : NO_COLUMN;
    }
    if (AE_NT_PROXY_COLUMN == expression->GetNodeType())
    {
        AEProxyColumn* column = expression->GetAsProxyColumn();
        return (column->GetRelationalExpr() == table) ? column->GetColumnNum() : NO_COLUMN;
    }
    return NO_COLUMN;
}

bool AEIndexUtilities::IsEqualitySeekCompatible(const SqlTypeMetadata* valueType,
                                                const SqlTypeMetadata* columnType)
{
    // Without a custom type code on the column, equality follows the same rule as a range. With
    // one, both the code and the SQL type must match, since IsSeekCompatible would refuse such a
    // column outright.
    if (0 == columnType->m_customTypeCode)
    {
        return IsSeekCompatible(valueType, columnType);
    }
    return (valueType->m_customTypeCode == columnType->m_customTypeCode) &&
           (valueType->GetSqlType() == columnType->GetSqlType());
}

bool AEIndexUtilities::IsSeekCompatible(const SqlTypeMetadata* valueType, const SqlTypeMetadata* columnType)
{
    if (0 != columnType->m_customTypeCode)
    {
        return false;
    }
    // A number can equal several texts, such as 5 and 05, so it gives no single key in a character
    // column. The other direction passes here, and SeeksEqual refuses it for equalities.
    if (!valueType->IsCharacterOrWide() && columnType->IsCharacterOrWide())
    {
        return false;
    }
    const int16_t value = valueType->GetSqlType();
    const int16_t column = columnType->GetSqlType();
    // A date or time column holds just one part of a timestamp, so converting the value to such a
    // key would lose the other part. The reverse, a date value on a timestamp column, is allowed.
    if (IsOneOf(value, {SQL_TYPE_TIMESTAMP, SQL_TIMESTAMP}) &&
        IsOneOf(column, {SQL_TYPE_DATE, SQL_DATE, SQL_TYPE_TIME, SQL_TIME}))
    {
        return false;
    }
    // Relies on the interval type codes being contiguous, 101 to 113. A value outside that range
    // has passed the checks above and is accepted; an interval value goes on to the field-by-field
    // rule.
    if ((value < SQL_INTERVAL_YEAR) || (value > SQL_INTERVAL_MINUTE_TO_SECOND))
    {
        return true;
    }
    return IsIntervalSeekCompatible(value, column);
}

} // namespace SQLEngine
} // namespace Orvel
