#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

#include "Support/InvalidArgumentException.h"
#include "Support/InvalidOperationException.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverterClasses.h"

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

void BulkOutOfRangeWatch::PostResult(const ConversionResult& result)
{
    m_hasSeenOutOfRange = m_hasSeenOutOfRange || (CONV_NUMERIC_VALUE_OUT_OF_RANGE == result.ConversionResultCode);
    m_listener.PostResult(result);
}

} // namespace Support
} // namespace Orvel
