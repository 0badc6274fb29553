/*
 * Holds an interval literal with its type and precisions, and describes it for logs by its value
 * and a readable label for the type.
 */
#include "SQLEngine/Parser/PSIntervalLiteralParseNode.h"

#include "SQLEngine/Parser/IParseTreeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {

const char* IntervalLabel(PSLiteralType literalType)
{
    static const char* const s_labels[] = {
        "Year Interval",        "Year-Month Interval",  "Month Interval",      "Day Interval",
        "Day-Hour Interval",    "Day-Minute Interval",  "Day-Second Interval", "Hour Interval",
        "Hour-Minute Interval", "Hour-Second Interval", "Minute Interval",     "Minute-Second Interval",
        "Second Interval"};
    // Without this check a type such as PS_LT_USINT (9) would index at -1; the empty label makes
    // the log line end after "; ".
    if ((literalType < PS_LT_INTERVAL_YEAR) || (literalType > PS_LT_INTERVAL_SECOND))
    {
        return "";
    }
    // Type 16 (day to second) gives index 6, "Day-Second Interval"; the labels must keep the order
    // of the enumerators from 10 to 22.
    return s_labels[literalType - PS_LT_INTERVAL_YEAR];
}

} // namespace

PSIntervalLiteralParseNode::PSIntervalLiteralParseNode(PSLiteralType literalType,
                                                       const Support::orvel_wstring& value,
                                                       int32_t leadingPrecision, int32_t fractionalPrecision)
    : m_literalType(literalType), m_leadingPrecision(leadingPrecision),
      m_fractionalPrecision(fractionalPrecision)
{
    SetStringValue(value);
}

void PSIntervalLiteralParseNode::Accept(IParseTreeVisitor* visitor)
{
    visitor->VisitIntervalLiteralParseNode(this);
}

Support::orvel_wstring PSIntervalLiteralParseNode::GetLogString() const
{
    return Support::orvel_wstring(u"PS_DT_INTERVAL_LITERAL: ") + GetStringValue() +
           Support::orvel_wstring(u"; ") + Support::orvel_wstring::FromAscii(IntervalLabel(m_literalType));
}

} // namespace SQLEngine
} // namespace Orvel
