/*
 * Builds the node of an INTERVAL data type and the type text it shows. A table indexed by kind
 * supplies the leading field, the suffix and the SQL type code; the constructor joins the first
 * two with the precisions and stores the result as the node's string value. Logging reads that
 * stored text, while GetSqlType goes back to the table by the stored kind.
 */
#include "SQLEngine/Parser/PSIntervalDataTypeParseNode.h"

#include <string>

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* const SOURCE_UNIT = "SQLEngine/Parser/PSIntervalDataTypeParseNode.cpp";

struct IntervalKindRow
{
    // Not a fixed offset from the kind: kind 1 (year to month) has 107, kind 2 (month) has 102.
    int16_t m_sqlType;
    const char* m_leadingField;
    const char* m_suffix;    // after the leading precision
    bool m_fractionalSuffix; // the suffix ends in "(" fractional ")"
};

// Indexed by kind. SECOND alone shows no leading precision: its leading field
// carries the fractional precision.
const IntervalKindRow s_kinds[] = {
    {101, "YEAR", "", false},          {107, "YEAR", " TO MONTH", false}, {102, "MONTH", "", false},
    {103, "DAY", "", false},           {108, "DAY", " TO HOUR", false},   {109, "DAY", " TO MINUTE", false},
    {110, "DAY", " TO SECOND", true},  {104, "HOUR", "", false},          {111, "HOUR", " TO MINUTE", false},
    {112, "HOUR", " TO SECOND", true}, {105, "MINUTE", "", false},        {113, "MINUTE", " TO SECOND", true},
    {106, "SECOND", "", false},
};

const IntervalKindRow* FindKind(PSIntervalKind kind)
{
    // The bounds are the first and last enumerators, so a kind added after PS_INTERVAL_SECOND
    // needs both a table row and a new upper bound here.
    return ((kind < PS_INTERVAL_YEAR) || (kind > PS_INTERVAL_SECOND)) ? nullptr : &s_kinds[kind];
}

} // namespace

PSIntervalDataTypeParseNode::PSIntervalDataTypeParseNode(PSIntervalKind kind, int32_t leadingPrecision,
                                                         int32_t fractionalPrecision)
    : m_kind(kind), m_leadingPrecision(leadingPrecision), m_fractionalPrecision(fractionalPrecision)
{
    const IntervalKindRow* row = FindKind(kind);
    if (nullptr == row)
    {
        throw SEInvalidArgumentException("PSIntervalDataTypeParseNode", SOURCE_UNIT, __LINE__);
    }
    const std::string fractional = "(" + std::to_string(fractionalPrecision) + ")";
    std::string text = std::string("INTERVAL ") + row->m_leadingField;
    // With precisions 9 and 6, DAY TO SECOND gives "INTERVAL DAY(9) TO SECOND(6)", DAY gives
    // "INTERVAL DAY(9)" and SECOND gives "INTERVAL SECOND(6)"; a precision left out of the text is
    // still kept in its field.
    if (PS_INTERVAL_SECOND == kind)
    {
        text += fractional;
    }
    else
    {
        text += "(" + std::to_string(leadingPrecision) + ")" + row->m_suffix;
        if (row->m_fractionalSuffix)
        {
            text += fractional;
        }
    }
    SetStringValue(Support::orvel_wstring::FromAscii(text));
}

void PSIntervalDataTypeParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitIntervalDataTypeParseNode(this);
}

Support::orvel_wstring PSIntervalDataTypeParseNode::GetLogString() const
{
    return Support::orvel_wstring(u"PS_DT_INTERVAL_DATATYPE: ") + GetStringValue() +
           Support::orvel_wstring(u"; ");
}

int16_t PSIntervalDataTypeParseNode::GetSqlType() const
{
    const IntervalKindRow* row = FindKind(m_kind);
    if (nullptr == row)
    {
        throw SEInvalidArgumentException("GetSqlType", SOURCE_UNIT, __LINE__);
    }
    return row->m_sqlType;
}

} // namespace SQLEngine
} // namespace Orvel
