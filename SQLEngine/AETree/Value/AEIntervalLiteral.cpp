/*
 * Builds and describes an interval literal node from a kind, a text and two precisions. The kind
 * selects a row of a static table, which supplies the SQL type for the metadata and the label for
 * the log. The constructor checks text and kind before it creates metadata, and the later lookups
 * go through the same range check.
 */
#include "SQLEngine/AETree/Value/AEIntervalLiteral.h"

#include <sqlext.h>

#include "SQLEngine/AETree/AENodeVisitor.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/AETree/Value/AEIntervalLiteral.cpp";

struct IntervalKind
{
    int16_t m_sqlType;
    const char16_t* m_label;
};

// Indexed by kind - PS_LT_INTERVAL_YEAR.
const IntervalKind INTERVAL_KINDS[] = {
    {SQL_INTERVAL_YEAR, u"Year Interval"},
    {SQL_INTERVAL_YEAR_TO_MONTH, u"Year-Month Interval"},
    {SQL_INTERVAL_MONTH, u"Month Interval"},
    {SQL_INTERVAL_DAY, u"Day Interval"},
    {SQL_INTERVAL_DAY_TO_HOUR, u"Day-Hour Interval"},
    {SQL_INTERVAL_DAY_TO_MINUTE, u"Day-Minute Interval"},
    {SQL_INTERVAL_DAY_TO_SECOND, u"Day-Second Interval"},
    {SQL_INTERVAL_HOUR, u"Hour Interval"},
    {SQL_INTERVAL_HOUR_TO_MINUTE, u"Hour-Minute Interval"},
    {SQL_INTERVAL_HOUR_TO_SECOND, u"Hour-Second Interval"},
    {SQL_INTERVAL_MINUTE, u"Minute Interval"},
    {SQL_INTERVAL_MINUTE_TO_SECOND, u"Minute-Second Interval"},
    {SQL_INTERVAL_SECOND, u"Second Interval"},
};

bool IsIntervalKind(int32_t kind)
{
    return (PS_LT_INTERVAL_YEAR <= kind) && (kind <= PS_LT_INTERVAL_SECOND);
}

const IntervalKind& GetIntervalKind(int32_t kind, const char* operation, int32_t line)
{
    // The range check has to come before the subtraction below, which is used as an unchecked
    // array index: PS_LT_INTERVAL_YEAR gives row 0, and a smaller kind would index before the
    // table.
    if (!IsIntervalKind(kind))
    {
        AENode::RaiseInvalidArgument(operation, SOURCE_UNIT, line);
    }
    return INTERVAL_KINDS[kind - PS_LT_INTERVAL_YEAR];
}

} // namespace

AEIntervalLiteral::AEIntervalLiteral(int32_t kind, const orvel_wstring& text, int32_t leadingPrecision,
                                     int32_t fractionalPrecision)
    : m_kind(kind), m_text(text)
{
    if (m_text.IsNull() || m_text.IsEmpty())
    {
        RaiseInvalidArgument("AEIntervalLiteral", SOURCE_UNIT, __LINE__);
    }
    const IntervalKind& entry = GetIntervalKind(kind, "AEIntervalLiteral", __LINE__);
    AutoPtr<SqlTypeMetadata> type =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(entry.m_sqlType, false, 0);
    // Negative precisions are out of range too: they reach the checks as such.
    type->SetLengthOrIntervalPrecision(static_cast<uint64_t>(leadingPrecision < 0 ? UINT32_MAX : leadingPrecision));
    // Clamping before the cast keeps an oversized precision oversized: 70000 becomes 32767, where
    // a bare narrowing to 16 bits would turn it into 4464 and hide the error.
    type->SetPrecision(static_cast<int16_t>(
        std::max<int32_t>(std::min<int32_t>(fractionalPrecision, INT16_MAX), INT16_MIN)));
    SetMetadata(type.Detach());
    GetOwnColumnMetadata()->m_collatingCoercibility = 0;
}

uint64_t AEIntervalLiteral::GetColumnSize()
{
    // The returned row is ignored; the call is made for its check, so a kind outside the table
    // raises here instead of yielding a size.
    GetIntervalKind(m_kind, "GetColumnSize", __LINE__);
    return GetOwnMetadata()->GetColumnSize(GetOwnColumnMetadata()->m_columnLength);
}

bool AEIntervalLiteral::IsNodeEqual(const AENode* other) const
{
    if ((nullptr == other) || (AE_NT_INTERVAL_LITERAL != other->GetNodeType()))
    {
        return false;
    }
    const AEIntervalLiteral* that = static_cast<const AEIntervalLiteral*>(other);
    // Precisions take no part in the comparison. A node whose kind is out of range is unequal even
    // to itself.
    return (m_kind == that->m_kind) && IsIntervalKind(m_kind) && (m_text == that->m_text);
}

void AEIntervalLiteral::Accept(AENodeVisitor* visitor)
{
    visitor->VisitIntervalLiteral(this);
}

AENode* AEIntervalLiteral::Clone() const
{
    return new AEIntervalLiteral(*this);
}

orvel_wstring AEIntervalLiteral::GetLogString() const
{
    return orvel_wstring(u"AEIntervalLiteral: ") + m_text + u"; " +
           GetIntervalKind(m_kind, "GetLogString", __LINE__).m_label;
}

} // namespace SQLEngine
} // namespace Orvel
