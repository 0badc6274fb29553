/*
 * Keeps a record's verbose type, its datetime or interval subcode and its concise type in step.
 * SetVerboseType works from the verbose type to the concise one through the virtual
 * SetConciseType, and SetTypeFromConcise works the other way. The subcode has to be in place
 * before SQL_DATETIME or SQL_INTERVAL is written, since it selects the concise type.
 * ValidateConsistency checks the combination without changing it and reports failures as ODBC
 * errors.
 */
#include "ODBC/DescRecord.h"

#include <sqlext.h>

#include "Support/BadTypeMetadataException.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/TypeMetadata.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

[[noreturn]] void RaiseHY021(const char16_t* key)
{
    throw ErrorException(DIAG_HY021, COMPONENT_ID_ODBC, orvel_wstring(key));
}

bool IsDatetimeCode(int16_t code)
{
    return (SQL_CODE_DATE <= code) && (code <= SQL_CODE_TIMESTAMP);
}

// Codes 1 to 3 are datetime codes too, so a subcode has a meaning only together with the verbose
// type.
bool IsIntervalCode(int16_t code)
{
    return (SQL_CODE_YEAR <= code) && (code <= SQL_CODE_MINUTE_TO_SECOND);
}

} // namespace

DescRecord::~DescRecord() {}

void DescRecord::SetVerboseType(int16_t type)
{
    if (SQL_DATETIME == type)
    {
        // The subcode is checked before anything is stored, so a refused write leaves the record
        // as it was.
        if (!IsDatetimeCode(m_intervalCode))
        {
            RaiseHY021(u"InvalidDatetimeCodeIdent");
        }
        SetConciseType(DatetimeSubcodeToConciseType(m_intervalCode));
        return;
    }
    if (SQL_INTERVAL == type)
    {
        if (!IsIntervalCode(m_intervalCode))
        {
            RaiseHY021(u"InvalidIntervalCode");
        }
        SetConciseType(IntervalSubcodeToConciseType(m_intervalCode));
        return;
    }
    if (!IsValidVerboseType(type))
    {
        RaiseHY021(u"IllegalDescType");
    }
    // Outside the datetime and interval families the verbose and concise codes are the same
    // number, so one value serves both.
    m_type = type;
    SetConciseType(type);
}

void DescRecord::ValidateConsistency(int16_t conciseType, const TypeMetadata& metadata) const
{
    SqlDataTypeUtilities* sqlTypes = SqlDataTypeUtilities::GetInstance();
    // SQL_DATETIME and SQL_INTERVAL pass only with a concise type of their own family; other
    // verbose types are judged by the kind's own checks.
    const bool isPairValid = IsValidVerboseType(m_type) || IsCustomType(m_type) ||
                             ((SQL_DATETIME == m_type) && sqlTypes->IsDatetime(conciseType)) ||
                             ((SQL_INTERVAL == m_type) && sqlTypes->IsInterval(conciseType));
    if (!isPairValid)
    {
        RaiseHY021(u"IllegalDescType");
    }
    if (!IsAcceptedConciseType(conciseType))
    {
        RaiseHY021(u"IllegalDescConciseType");
    }
    if ((SQL_DATETIME == m_type) && !IsDatetimeCode(m_intervalCode))
    {
        RaiseHY021(u"InvalidDatetimeCodeIdent");
    }
    if ((SQL_INTERVAL == m_type) && !IsIntervalCode(m_intervalCode))
    {
        RaiseHY021(u"InvalidIntervalCode");
    }
    // Scale and precision failures become HY104 and other metadata failures HY021; component,
    // message key and parameters are carried over unchanged.
    try
    {
        metadata.Validate();
    }
    catch (const BadScaleException& exception)
    {
        throw ErrorException(DIAG_HY104, exception.GetComponentId(), exception.GetMessageKey(),
                             exception.GetMessageParameters());
    }
    catch (const BadPrecisionException& exception)
    {
        throw ErrorException(DIAG_HY104, exception.GetComponentId(), exception.GetMessageKey(),
                             exception.GetMessageParameters());
    }
    catch (const BadTypeMetadataException& exception)
    {
        throw ErrorException(DIAG_HY021, exception.GetComponentId(), exception.GetMessageKey(),
                             exception.GetMessageParameters());
    }
}

int16_t DescRecord::ConciseToVerboseType(int16_t conciseType)
{
    return SqlDataTypeUtilities::GetVerboseType(conciseType);
}

int16_t DescRecord::ConciseToIntervalCode(int16_t conciseType)
{
    return SqlDataTypeUtilities::GetIntervalCode(conciseType);
}

int16_t DescRecord::DatetimeSubcodeToConciseType(int16_t subCode)
{
    if (!IsDatetimeCode(subCode))
    {
        RaiseHY021(u"InvalidDatetimeSubcodeIdent");
    }
    // The typed codes follow the subcodes in order: subcode 3 gives 91 + 3 - 1 = 93,
    // SQL_TYPE_TIMESTAMP.
    return static_cast<int16_t>(SQL_TYPE_DATE + subCode - SQL_CODE_DATE);
}

int16_t DescRecord::IntervalSubcodeToConciseType(int16_t subCode)
{
    if (!IsIntervalCode(subCode))
    {
        RaiseHY021(u"InvalidIntevalSubcodeIdent");
    }
    // Same offset scheme: subcode 3, a day interval, gives 101 + 3 - 1 = 103, SQL_INTERVAL_DAY.
    return static_cast<int16_t>(SQL_INTERVAL_YEAR + subCode - SQL_CODE_YEAR);
}

// Writes the two members directly and does not call SetConciseType, so an implementation of
// SetConciseType can use it without recursion.
void DescRecord::SetTypeFromConcise(int16_t conciseType)
{
    m_type = ConciseToVerboseType(conciseType);
    m_intervalCode = ConciseToIntervalCode(conciseType);
}

} // namespace ODBC
} // namespace Orvel
