/*
 * Converts floating-point values to bits and single floats, and bits to exact numerics, for SQL
 * records and for application parameters. Each pair of types has one helper that writes the
 * target. Convert hands it a value read straight from the source record, while ConvertFromC goes
 * through ConvertParameter, which reads the parameter first and calls the same helper only if that
 * worked. The helpers return nothing: the floating-point ones pass the listener on for range and
 * truncation results.
 */
#include "Support/TypedDataWrapper/Conversions/SqlToSqlBitApproximateConverters.h"

#include <cstring>

#include "Support/TypedDataWrapper/Conversions/ConversionConstants.h"
#include "Support/TypedDataWrapper/Conversions/ConversionUtilities.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"

namespace Orvel {
namespace Support {

namespace {

// Copying the bytes out puts no alignment demand on the buffer, which must hold at least
// sizeof(NUMBER) bytes.
template <typename NUMBER> NUMBER ReadSqlValue(SqlData& source)
{
    NUMBER value;
    std::memcpy(&value, source.GetBuffer(), sizeof(value));
    return value;
}

// The data length is the target's size; FloatToBit and DoubleToBit store
// nothing on their errors.
void FloatToSqlBit(float value, SqlData& target, IConversionListener& listener)
{
    target.SetTag(1);
    ConversionUtilities::FloatToBit(value, static_cast<uint8_t*>(target.GetBuffer()), listener);
}

void DoubleToSqlBit(double value, SqlData& target, IConversionListener& listener)
{
    target.SetTag(1);
    ConversionUtilities::DoubleToBit(value, static_cast<uint8_t*>(target.GetBuffer()), listener);
}

void DoubleToSqlReal(double value, SqlData& target, IConversionListener& listener)
{
    // DoubleToFloat hands back the data length through its third argument, so the tag can be set
    // only after the call.
    int64_t length = 0;
    ConversionUtilities::DoubleToFloat(value, static_cast<float*>(target.GetBuffer()), length, listener);
    target.SetTag(length);
}

// The listener is unused, but the signature has to match the function pointer that
// ConvertParameter takes. A byte of 2 gives the numeric one just as 1 does.
void BitToSqlExactNumeric(uint8_t bit, SqlData& target, IConversionListener&)
{
    target.SetTag(sizeof(TDWExactNumericType));
    const TDWExactNumericType& value =
        (0 == bit) ? ConversionConstants::ExactNumericZero() : ConversionConstants::ExactNumericOne();
    std::memcpy(target.GetBuffer(), static_cast<const void*>(&value), sizeof(value));
}

// A fixed-size parameter's value through convert; the data length is set
// first, so that a parameter without a buffer still reports it.
template <typename NUMBER>
void ConvertParameter(CDataWrapper& source, SqlData& target, int64_t dataLength,
                      void (*convert)(NUMBER, SqlData&, IConversionListener&), IConversionListener& listener)
{
    target.SetTag(dataLength);
    NUMBER value{};
    // When the read returns false the helper is not called, and the listener holds whatever
    // ReadCValue posted.
    if (ConversionUtilities::ReadCValue(source, &value, sizeof(value), listener))
    {
        convert(value, target, listener);
    }
}

} // namespace

void SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_BIT>::Convert(SqlData& source, SqlData& target,
                                                      IConversionListener& listener)
{
    FloatToSqlBit(ReadSqlValue<float>(source), target, listener);
}

void SqlToSqlBody<TDW_SQL_REAL, TDW_SQL_BIT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                           IConversionListener& listener)
{
    ConvertParameter<float>(source, target, 1, FloatToSqlBit, listener);
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_BIT>::Convert(SqlData& source, SqlData& target,
                                                       IConversionListener& listener)
{
    DoubleToSqlBit(ReadSqlValue<double>(source), target, listener);
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_BIT>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                            IConversionListener& listener)
{
    ConvertParameter<double>(source, target, 1, DoubleToSqlBit, listener);
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_REAL>::Convert(SqlData& source, SqlData& target,
                                                        IConversionListener& listener)
{
    DoubleToSqlReal(ReadSqlValue<double>(source), target, listener);
}

void SqlToSqlBody<TDW_SQL_FLOAT, TDW_SQL_REAL>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                             IConversionListener& listener)
{
    // The parameter is read as a double, but the length set up front is that of the float to be
    // stored; DoubleToSqlReal then replaces it with the length DoubleToFloat gives.
    ConvertParameter<double>(source, target, sizeof(float), DoubleToSqlReal, listener);
}

void SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_NUMERIC>::Convert(SqlData& source, SqlData& target,
                                                         IConversionListener& listener)
{
    BitToSqlExactNumeric(ReadSqlValue<uint8_t>(source), target, listener);
}

void SqlToSqlBody<TDW_SQL_BIT, TDW_SQL_NUMERIC>::ConvertFromC(CDataWrapper& source, SqlData& target,
                                                              IConversionListener& listener)
{
    // One byte is read from the application, while the length reported is that of the whole
    // numeric record.
    ConvertParameter<uint8_t>(source, target, sizeof(TDWExactNumericType), BitToSqlExactNumeric, listener);
}

} // namespace Support
} // namespace Orvel
