/*
 * Runs the argument side of a scalar function call: takes over the argument list, opens and closes
 * its expressions, and before each computation fetches the arguments into holders the node owns.
 * The constructor prepares one request per argument, Open records the expressions to read,
 * FetchArguments fills the holders and settles NULL, and Close forgets the expressions again.
 * Fetching therefore works only between Open and Close. Range errors of the functions are raised
 * here too, including the check for a rounding carry in exact numbers.
 */
#include "SQLEngine/Executor/ETree/Value/ETScalarFn.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

namespace {
const char* const SOURCE_UNIT = "SQLEngine/Executor/ETree/Value/ETScalarFn.cpp";
} // namespace

void ETScalarFn::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitScalarFn(this);
}

void ETScalarFn::RaiseRangeError(const char* function)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(ScalarFnRangeError),
                              {Support::orvel_wstring::FromAscii(function)});
}

namespace {
// Digits left of the point: 0 for a value below 1.
int32_t IntegerDigits(const Support::TDWExactNumericType& x)
{
    return x.GetPrecision() - ((x.Exponent < 0) ? -static_cast<int32_t>(x.Exponent) : 0);
}
} // namespace

void ETScalarFn::CheckExactCarry(const Support::TDWExactNumericType& argument,
                                 const Support::TDWExactNumericType& result,
                                 const Support::SqlTypeMetadata& argumentType, const char* function)
{
    // With a NUMERIC (3, 1) argument, 99.5 has 2 integer digits and the type promises 3 - 1 = 2; a
    // result of 100 has 3, more than both, so it raises. In NUMERIC (5, 1) 4 digits are promised
    // and 100 passes.
    const int32_t digits = IntegerDigits(result);
    // A type of each value's own scale or length (a decimal, a varint)
    // promises the digits of an exact number, whatever it is described with.
    const int32_t promised = (argumentType.m_isScaleOfValue || argumentType.m_isPrecisionOfValue)
                                 ? Support::TDWExactNumericType::MAX_PARSE_DIGITS
                                 : argumentType.m_precision - argumentType.m_scale;
    if ((digits > IntegerDigits(argument)) && (digits > promised))
    {
        RaiseRangeError(function);
    }
}

ETNode* ETNullaryFn::GetChild(uint64_t /*index*/)
{
    RaiseInvalidOperation("GetChild", SOURCE_UNIT, __LINE__);
}

ETFixedArityFn::ETFixedArityFn(const std::vector<Support::SqlTypeMetadata*>& metadata,
                               Support::AutoPtr<ETValueList> arguments, uint32_t count)
    : m_arguments(std::move(arguments)), m_count(count)
{
    // The null test comes first because the last test calls through the list. A longer list is
    // accepted; its extra expressions are opened and closed but not fetched.
    if (m_arguments.IsNull() || (0 == count) || (count > MAX_ARGUMENTS) || (metadata.size() < count) ||
        (m_arguments->GetChildCount() < count))
    {
        RaiseInvalidArgument("ETFixedArityFn", SOURCE_UNIT, __LINE__);
    }
    for (uint32_t i = 0; i < count; ++i)
    {
        // The holders must exist when this constructor ends, because the arity bases then take
        // their buffer addresses as m_valueN.
        m_requests[i].SetMetadata(metadata[i], true);
        m_requests[i].SetMaxSize(-1);
    }
}

ETFixedArityFn::~ETFixedArityFn() = default;

ETNode* ETFixedArityFn::GetChild(uint64_t index)
{
    if (index >= m_count)
    {
        RaiseInvalidArgument("GetChild", SOURCE_UNIT, __LINE__);
    }
    return m_arguments->GetChild(index);
}

void ETFixedArityFn::Close()
{
    for (ETValueExpr*& node : m_argumentNodes)
    {
        node = nullptr;
    }
    m_arguments->CloseElements();
}

bool ETFixedArityFn::IsOpen() const
{
    for (uint32_t i = 0; i < m_count; ++i)
    {
        if (!m_arguments->GetElement(i)->IsOpen())
        {
            return false;
        }
    }
    return true;
}

void ETFixedArityFn::Reset()
{
    m_arguments->ResetElements();
}

void ETFixedArityFn::Open()
{
    m_arguments->OpenElements();
    for (uint32_t i = 0; i < m_count; ++i)
    {
        m_argumentNodes[i] = m_arguments->GetElement(i);
    }
}

bool ETFixedArityFn::FetchArguments(ETDataRequest& result)
{
    // No short cut: every argument is fetched (and may raise) even after a
    // NULL one.
    bool isNull = false;
    for (uint32_t i = 0; i < m_count; ++i)
    {
        if (nullptr == m_argumentNodes[i])
        {
            RaiseInvalidOperation("RetrieveData", SOURCE_UNIT, __LINE__);
        }
        Support::SqlData* data = m_requests[i].GetData();
        // SetResult leaves the NULL flag alone, so a NULL from the previous row would otherwise
        // stick to this one.
        data->SetNull(false);
        m_argumentNodes[i]->RetrieveData(m_requests[i]);
        isNull = isNull || data->IsNull();
    }
    if (isNull)
    {
        result.GetData()->SetNull(true);
    }
    return isNull;
}

} // namespace SQLEngine
} // namespace Orvel
