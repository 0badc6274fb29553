/*
 * Holds the parts of the literal nodes that are not in their header: the visitor call, the refusal
 * of children, the log names and the output of text and binary values. Variable-length literals
 * pass the request's offset and maximum size to the DSI helpers, so a long value can be read in
 * parts. Fixed-size literals are a template, instantiated at the end for each supported type.
 */
#include "SQLEngine/Executor/ETree/Value/ETLiteral.h"

#include "DSI/DSITypeUtilities.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETLiteral.cpp";
} // namespace

void ETLiteral::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitLiteral(this);
}

ETNode* ETLiteral::GetChild(uint64_t /*index*/)
{
    // A literal is a leaf, so every index is refused. No return follows, so the function relies on
    // this call not coming back.
    RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
}

template <typename T> Support::orvel_wstring ETFixedLiteral<T>::GetLogString() const
{
    return Support::orvel_wstring(u"ETFixedLiteral");
}

Support::orvel_wstring ETVariableLiteral::GetLogString() const
{
    return Support::orvel_wstring(u"ETVariableLiteral");
}

bool ETVariableLiteral::RetrieveData(ETDataRequest& request)
{
    // The result is the helper's own. No position is kept in this method, so the caller must move
    // the offset on between parts.
    return DSI::DSITypeUtilities::OutputWStringData(m_text, request.GetData(), request.GetOffset(),
                                                    request.GetMaxSize());
}

Support::orvel_wstring ETBinaryLiteral::GetLogString() const
{
    return Support::orvel_wstring(u"ETBinaryLiteral");
}

bool ETBinaryLiteral::RetrieveData(ETDataRequest& request)
{
    return DSI::DSITypeUtilities::OutputStdStringData(m_bytes, request.GetData(), request.GetOffset(),
                                                      request.GetMaxSize());
}

// GetLogString is defined in this source file, so a fixed literal of a further type needs its own
// line here.
template class ETFixedLiteral<signed char>;
template class ETFixedLiteral<unsigned char>;
template class ETFixedLiteral<short>;
template class ETFixedLiteral<unsigned short>;
template class ETFixedLiteral<int>;
template class ETFixedLiteral<unsigned int>;
// These are distinct from long even where both have 64 bits, so a literal built on long would not
// match them.
template class ETFixedLiteral<long long>;
template class ETFixedLiteral<unsigned long long>;
template class ETFixedLiteral<float>;
template class ETFixedLiteral<double>;
template class ETFixedLiteral<Support::TDWExactNumericType>;
template class ETFixedLiteral<Support::TDWDate>;
template class ETFixedLiteral<Support::TDWTime>;
template class ETFixedLiteral<Support::TDWTimestamp>;
template class ETFixedLiteral<Support::TDWGuid>;
template class ETFixedLiteral<Support::TDWSingleFieldInterval>;
template class ETFixedLiteral<Support::TDWSecondInterval>;
template class ETFixedLiteral<Support::TDWYearMonthInterval>;
template class ETFixedLiteral<Support::TDWDayHourInterval>;
template class ETFixedLiteral<Support::TDWDayMinuteInterval>;
template class ETFixedLiteral<Support::TDWDaySecondInterval>;
template class ETFixedLiteral<Support::TDWHourMinuteInterval>;
template class ETFixedLiteral<Support::TDWHourSecondInterval>;
template class ETFixedLiteral<Support::TDWMinuteSecondInterval>;

} // namespace SQLEngine
} // namespace Orvel
