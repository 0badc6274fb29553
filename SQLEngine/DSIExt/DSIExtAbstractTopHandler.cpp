/*
 * Turns a TOP clause into a table and a plain row count for PassdownTopN. The limit may be a
 * literal, converted from its text, or a parameter, whose bound bytes ReadRowCount converts to an
 * unsigned 8-byte integer. Any other limit, an unreadable parameter or an operand that is not a
 * table gives null, while PERCENT and a malformed literal raise errors.
 */
#include "SQLEngine/DSIExt/DSIExtAbstractTopHandler.h"

#include <cstring>

#include <sqlext.h>

#include "SQLEngine/AETree/Relational/AETable.h"
#include "SQLEngine/AETree/Relational/AETop.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/Value/AELiteral.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtAbstractTopHandler.cpp";

// The parameter's bound value as an unsigned 8-byte integer; false for a
// value that cannot be read during pass-down, NULL, or one that does not
// convert cleanly (a fraction, a negative number, text that is no number).
bool ReadRowCount(AEParameter* parameter, IWarningListener* listener, uint64_t& rowCount)
{
    if (parameter->IsPassdownInProgress())
    {
        return false;
    }
    uint32_t length = 0;
    const void* data = parameter->GetInputData(length);
    if (nullptr == data)
    {
        return false;
    }
    SqlTypeMetadata* type = parameter->GetMetadata();
    // The bytes already have the target's type, so they are copied without a converter; only the
    // width needs checking.
    if ((SQL_BIGINT == type->GetSqlType()) && type->m_isUnsigned)
    {
        if (sizeof(rowCount) != length)
        {
            return false;
        }
        std::memcpy(&rowCount, data, sizeof(rowCount));
        return true;
    }
    AutoPtr<SqlData> source = SqlDataFactory::GetInstance()->MakeNewSqlData(type);
    // Character and binary values take their length from the input, and it is set before the copy
    // below so that the buffer fits the bytes. For other types the type fixes the length: a 4-byte
    // integer is accepted only with 4 bytes of data.
    if (type->IsCharacterOrWide() || type->m_isBinary)
    {
        source->SetLength(length);
    }
    else if (source->GetLength() != length)
    {
        // A fixed-length value of another width is not this type's value.
        return false;
    }
    // An empty text or binary value has nothing to copy and goes to the converter as it is.
    if (0 != length)
    {
        std::memcpy(source->GetBuffer(), data, length);
    }
    AutoPtr<SqlTypeMetadata> targetType =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_BIGINT, true, false);
    AutoPtr<SqlData> target = SqlDataFactory::GetInstance()->MakeNewSqlData(targetType.Get());
    AutoPtr<ISqlToSqlConverter> converter =
        SqlConverterFactory::GetInstance()->CreateSqlToSqlConverter(*source, *target, listener);
    AutoPtr<ConversionResult> result(converter->Convert(*source, *target));
    // Any reported conversion result counts as failure, even one that would still leave a number
    // in the target: 10.5 is refused rather than cut to 10.
    if (!result.IsNull() || target->IsNull())
    {
        return false;
    }
    std::memcpy(&rowCount, target->GetBuffer(), sizeof(rowCount));
    return true;
}

} // namespace

SharedPtr<DSIExtResultSet> DSIExtAbstractTopHandler::Passdown(AETop* top)
{
    if (top->IsPercent())
    {
        throw SEInvalidOperationException("PassdownTopNPercent", SOURCE_UNIT, __LINE__);
    }
    AEValueExpr* limit = top->GetRowLimit();
    uint64_t rowCount = 0;
    if (AE_NT_LITERAL == limit->GetNodeType())
    {
        // Converted before the operand is looked at, so a malformed literal raises its error even
        // when the operand is not a table.
        rowCount = NumberConverter::ConvertWStringToUInt64(limit->GetAsLiteral()->GetLiteralValue());
    }
    else if (AE_NT_PARAMETER == limit->GetNodeType())
    {
        if (!ReadRowCount(limit->GetAsParameter(), m_warningListener, rowCount))
        {
            return SharedPtr<DSIExtResultSet>();
        }
    }
    else
    {
        return SharedPtr<DSIExtResultSet>();
    }
    // Only a limit directly over a table is passed down; over a join or a filter, for instance,
    // the answer is null.
    AERelationalExpr* operand = top->GetOperand();
    if ((nullptr == operand) || (AE_NT_TABLE != operand->GetNodeType()))
    {
        return SharedPtr<DSIExtResultSet>();
    }
    return PassdownTopN(operand->GetAsTable()->GetTable(), rowCount);
}

} // namespace SQLEngine
} // namespace Orvel
