/*
 * Turns a column definition from CREATE TABLE into a result column, or throws when the type name
 * or its parameters do not fit. CreateColumn first offers the definition to CreateCustomColumn; if
 * that gives nothing, it looks up the SQL type by name, settles FLOAT(p), fills the column record
 * and lets ApplyTypeParameters write the parameters into the type metadata. ApplyTypeParameters is
 * static, so the same checks can run on a type without a factory. Parameter texts go through
 * ReadParameter, which gives one error for malformed and out-of-range text.
 */
#include "SQLEngine/DSIExt/DSIExtColumnFactory.h"

#include <sqlext.h>

#include <algorithm>
#include <vector>

#include "DSI/Client/DSIResultColumn.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

[[noreturn]] void RaiseBadParameters(const orvel_wstring& typeName)
{
    throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidNumberTypeParameters), {typeName});
}

// The parameter as a number from 0 to maximum; anything else is refused.
int64_t ReadParameter(const orvel_wstring& text, int64_t maximum, const orvel_wstring& typeName)
{
    int64_t value = -1;
    try
    {
        value = NumberConverter::ConvertWStringToInt64(text);
    }
    catch (const ErrorException&)
    {
        // Text that is not a number and a number out of range must give the same error, so the
        // converter's own exception is replaced here.
        RaiseBadParameters(typeName);
    }
    if ((value < 0) || (value > maximum))
    {
        RaiseBadParameters(typeName);
    }
    return value;
}

// The int16_t casts below rely on this limit: 32767 passes, while 32768 is refused before it could
// wrap to a negative precision or scale.
constexpr int64_t MAX_INT16 = INT16_MAX;
constexpr int64_t MAX_FLOAT_BITS = 53;
constexpr int64_t MAX_REAL_BITS = 24;
constexpr int64_t MAX_INT64 = INT64_MAX;

// These are the interval types with a seconds field, and so the ones that can take a fractional
// precision as their second parameter.
bool EndsInSeconds(int16_t sqlType)
{
    return (SQL_INTERVAL_SECOND == sqlType) || (SQL_INTERVAL_DAY_TO_SECOND == sqlType) ||
           (SQL_INTERVAL_HOUR_TO_SECOND == sqlType) || (SQL_INTERVAL_MINUTE_TO_SECOND == sqlType);
}

} // namespace

AutoPtr<DSI::IColumn> DSIExtColumnFactory::CreateCustomColumn(const orvel_wstring&, const orvel_wstring&,
                                                              const orvel_wstring&, const orvel_wstring&,
                                                              const orvel_wstring&,
                                                              const std::vector<orvel_wstring>&, int32_t)
{
    // The empty pointer tells CreateColumn to go on with its own check; an override that returns a
    // column bypasses that check altogether.
    return AutoPtr<DSI::IColumn>();
}

AutoPtr<DSI::IColumn>
DSIExtColumnFactory::CreateColumn(const orvel_wstring& catalogName, const orvel_wstring& schemaName,
                                  const orvel_wstring& tableName, const orvel_wstring& columnName,
                                  const orvel_wstring& typeName,
                                  const std::vector<orvel_wstring>& typeParameters, int32_t nullable)
{
    AutoPtr<DSI::IColumn> custom = CreateCustomColumn(catalogName, schemaName, tableName, columnName,
                                                      typeName, typeParameters, nullable);
    if (!custom.IsNull())
    {
        return custom;
    }
    int16_t sqlType = m_engine->GetContext()->GetSqlTypeFromTypeName(typeName);
    if (0 == sqlType)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidSqlDataTypeSpecified), {typeName});
    }
    // A copy, because the FLOAT case below empties the list while the caller's vector must stay as
    // it is.
    std::vector<orvel_wstring> parameters(typeParameters);
    if ((SQL_FLOAT == sqlType) && (1 == parameters.size()))
    {
        // FLOAT(p) counts binary digits: up to 24 is single precision.
        const int64_t bits = ReadParameter(parameters[0], MAX_FLOAT_BITS, typeName);
        // ReadParameter lets 0 through, which is no width for a FLOAT, so it is refused
        // separately.
        if (0 == bits)
        {
            RaiseBadParameters(typeName);
        }
        // FLOAT(24) becomes SQL_REAL and FLOAT(25) stays SQL_FLOAT; FLOAT(54) has already been
        // refused by ReadParameter.
        sqlType = (bits <= MAX_REAL_BITS) ? SQL_REAL : SQL_FLOAT;
        // The width is now expressed by the type itself. Left in the list, it would reach the last
        // branch of ApplyTypeParameters and be refused.
        parameters.clear();
    }
    AutoPtr<DSI::DSIColumnMetadata> columnMetadata(new DSI::DSIColumnMetadata());
    columnMetadata->m_catalogName = catalogName;
    columnMetadata->m_schemaName = schemaName;
    columnMetadata->m_tableName = tableName;
    columnMetadata->m_name = columnName;
    columnMetadata->m_label = columnName;
    columnMetadata->m_unnamed = columnName.IsEmpty();
    columnMetadata->m_nullable = nullable;
    AutoPtr<SqlTypeMetadata> type =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, false, 0);
    // Must run before the length is read below and before the type is moved into the column.
    ApplyTypeParameters(*type, typeName, parameters);
    if ((type->IsCharacterOrWide() || type->m_isBinary) && !parameters.empty())
    {
        // The record's length has 32 bits, so a longer one is capped first: 5000000000 becomes
        // 4294967295, where a bare cast would give 705032704.
        columnMetadata->m_columnLength = static_cast<uint32_t>(
            std::min<uint64_t>(static_cast<uint64_t>(type->m_lengthOrIntervalPrecision), UINT32_MAX));
    }
    return AutoPtr<DSI::IColumn>(new DSI::DSIResultColumn(std::move(type), std::move(columnMetadata)));
}

// Values are written as they are read, so a throw can leave type partly changed: with (10, x) on
// an exact numeric, the precision is already 10 when x is refused. CreateColumn drops the type in
// that case.
void DSIExtColumnFactory::ApplyTypeParameters(SqlTypeMetadata& type, const orvel_wstring& typeName,
                                              const std::vector<orvel_wstring>& typeParameters)
{
    const int16_t sqlType = type.GetSqlType();
    const size_t count = typeParameters.size();
    // No branch takes more than two parameters, and the tests for 2 == count below rely on this.
    if (count > 2)
    {
        RaiseBadParameters(typeName);
    }
    if (type.IsCharacterOrWide() || type.m_isBinary)
    {
        if (count > 1)
        {
            RaiseBadParameters(typeName);
        }
        if (1 == count)
        {
            type.SetLengthOrIntervalPrecision(
                static_cast<uint64_t>(ReadParameter(typeParameters[0], MAX_INT64, typeName)));
        }
    }
    else if (type.m_isInterval)
    {
        if (count >= 1)
        {
            type.SetLengthOrIntervalPrecision(
                static_cast<uint64_t>(ReadParameter(typeParameters[0], MAX_INT64, typeName)));
        }
        if (2 == count)
        {
            // For a day-to-second interval, parameters 3 and 6 set a leading precision of 3 and a
            // fractional precision of 6; a plain day interval with two parameters is refused.
            if (!EndsInSeconds(sqlType))
            {
                RaiseBadParameters(typeName);
            }
            type.SetPrecision(static_cast<int16_t>(ReadParameter(typeParameters[1], MAX_INT16, typeName)));
        }
    }
    else if (type.m_isTimeOrTimestamp)
    {
        if (count > 1)
        {
            RaiseBadParameters(typeName);
        }
        if (1 == count)
        {
            type.SetPrecision(static_cast<int16_t>(ReadParameter(typeParameters[0], MAX_INT16, typeName)));
        }
    }
    else if (type.m_isExactNumeric)
    {
        // DECIMAL(10, 2) gets precision 10 and scale 2; with one parameter SetScale is not called.
        if (count >= 1)
        {
            type.SetPrecision(static_cast<int16_t>(ReadParameter(typeParameters[0], MAX_INT16, typeName)));
        }
        if (2 == count)
        {
            type.SetScale(static_cast<int16_t>(ReadParameter(typeParameters[1], MAX_INT16, typeName)));
        }
    }
    else if (0 != count)
    {
        RaiseBadParameters(typeName);
    }
}

} // namespace SQLEngine
} // namespace Orvel
