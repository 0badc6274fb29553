#pragma once

#include <cstring>
#include <string>
#include <utility>

#include "SQLEngine/Executor/ETDataRequest.h"
#include "SQLEngine/Executor/ETree/Value/ETValueExpr.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWIntervals.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// A literal of the statement: the same value at every retrieval, always
// open, no children (GetChild raises "InvalidArgument").
class ETLiteral : public ETLeafValueExpr
{
public:
    void Accept(ETNodeVisitor* visitor) override;
    ETNodeType GetNodeType() const override { return ET_NT_LITERAL; }
    ETNode* GetChild(uint64_t index) override;
};

// A fixed-size value held as its record, parsed once when the tree is built.
// The caller's holder must be of the literal's own type; the value is copied
// whole and is never NULL. Instances: the eight integers, float, double and
// the exact-numeric, date, time, timestamp, GUID and nine interval records
// (ETLiteral.cpp).
template <typename T> class ETFixedLiteral final : public ETLiteral
{
public:
    explicit ETFixedLiteral(const T& value) : m_value(value) {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override
    {
        std::memcpy(request.GetData()->GetBuffer(), &m_value, sizeof(T));
        return false;
    }

    const T& GetValue() const noexcept { return m_value; }

private:
    T m_value;
};

// A character value held as wide text (NULL text is SQL NULL) and delivered
// in the encoding of the caller's holder, from the request's offset (bytes of
// that encoding) and at most its maximum size, ending on whole characters.
class ETVariableLiteral final : public ETLiteral
{
public:
    explicit ETVariableLiteral(const Support::orvel_wstring& text) : m_text(text) {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;

    const Support::orvel_wstring& GetText() const noexcept { return m_text; }

private:
    Support::orvel_wstring m_text;
};

// A binary value held as its bytes and delivered from the request's offset,
// at most its maximum size.
class ETBinaryLiteral final : public ETLiteral
{
public:
    explicit ETBinaryLiteral(std::string bytes) : m_bytes(std::move(bytes)) {}

    Support::orvel_wstring GetLogString() const override;
    bool RetrieveData(ETDataRequest& request) override;

    const std::string& GetBytes() const noexcept { return m_bytes; }

private:
    std::string m_bytes;
};

extern template class ETFixedLiteral<signed char>;
extern template class ETFixedLiteral<unsigned char>;
extern template class ETFixedLiteral<short>;
extern template class ETFixedLiteral<unsigned short>;
extern template class ETFixedLiteral<int>;
extern template class ETFixedLiteral<unsigned int>;
extern template class ETFixedLiteral<long long>;
extern template class ETFixedLiteral<unsigned long long>;
extern template class ETFixedLiteral<float>;
extern template class ETFixedLiteral<double>;
extern template class ETFixedLiteral<Support::TDWExactNumericType>;
extern template class ETFixedLiteral<Support::TDWDate>;
extern template class ETFixedLiteral<Support::TDWTime>;
extern template class ETFixedLiteral<Support::TDWTimestamp>;
extern template class ETFixedLiteral<Support::TDWGuid>;
extern template class ETFixedLiteral<Support::TDWSingleFieldInterval>;
extern template class ETFixedLiteral<Support::TDWSecondInterval>;
extern template class ETFixedLiteral<Support::TDWYearMonthInterval>;
extern template class ETFixedLiteral<Support::TDWDayHourInterval>;
extern template class ETFixedLiteral<Support::TDWDayMinuteInterval>;
extern template class ETFixedLiteral<Support::TDWDaySecondInterval>;
extern template class ETFixedLiteral<Support::TDWHourMinuteInterval>;
extern template class ETFixedLiteral<Support::TDWHourSecondInterval>;
extern template class ETFixedLiteral<Support::TDWMinuteSecondInterval>;

} // namespace SQLEngine
} // namespace Orvel
