#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"

namespace Orvel {
namespace Support {

namespace {

const char16_t* const HEADER_PATH = u"Support/TypedDataWrapper/SqlToCBulkConverter";

} // namespace

uint64_t SqlToCBulkConverter::ConvertCustom(const BulkDataBlock&, void*, int64_t, int64_t, int64_t*, int64_t,
                                            IBulkConversionListener*)
{
    throw InvalidOperationException(SupportErrorInfo(SupportError::InvalidOperation),
                                    {u"SqlToCBulkConverter::ConvertCustom", HEADER_PATH, u"306"});
}

void SqlToCBulkConverter::ThrowInvalidLayout()
{
    throw InvalidArgumentException(SupportErrorInfo(SupportError::InvalidArgument),
                                   {u"SqlToCBulkConverter::Convert", HEADER_PATH, u"106"});
}

SqlToCRowConverterStep::SqlToCRowConverterStep(AutoPtr<ISqlToCConverter> converter, int16_t cType)
    : m_converter(std::move(converter)), m_target(cType)
{}

int64_t SqlToCRowConverterStep::operator()(const void* value, int64_t length, void* target,
                                          IBulkConversionListener& listener)
{
    m_cell.Point(value, length);
    m_target.Data = target;
    m_target.HasBuffer = (nullptr != target);
    m_target.OutputLength = 0;
    AutoPtr<ConversionResult> result(m_converter->Convert(m_cell, m_target));
    if (!result.IsNull())
    {
        listener.PostResult(*result);
    }
    return m_target.OutputLength;
}

} // namespace Support
} // namespace Orvel
