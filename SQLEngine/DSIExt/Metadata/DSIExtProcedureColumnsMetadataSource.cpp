/*
 * Lists the parameters and result-set columns of each procedure that passes the base class's
 * conditions. Move is a small state machine: for each opened procedure it yields the parameters
 * first, then the columns of each result set, then goes on to the next procedure. The flag
 * m_isOnParameter records which kind of row is current, and GetMetadata uses it to read a cell
 * from either the parameter or the result column. Length and nullability rules are borrowed from
 * DSIExtColumnsMetadataSource, while type names come from a map filled in the constructor.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtProcedureColumnsMetadataSource.h"

#include <algorithm>
#include <limits>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSIErrors.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "DSI/IResult.h"
#include "DSI/IResults.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "SQLEngine/DSIExt/Metadata/DSIExtColumnsMetadataSource.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// Parameter kinds (COLUMN_TYPE): SQL_RETURN_VALUE, and SQL_RESULT_COL for the
// columns of a result set.
constexpr int32_t PARAMETER_KIND_RETURN_VALUE = 5;
constexpr int16_t COLUMN_TYPE_RESULT_COLUMN = 3;

} // namespace

// Reads the data store's type names once, up front, into a map keyed by SQL type, so that writing
// a type name later is a plain lookup. An error while reading them leaves the constructor and no
// source is created.
DSIExtProcedureColumnsMetadataSource::DSIExtProcedureColumnsMetadataSource(
    const DSIMetadataRestrictions& restrictions, AutoPtr<DSIExtMetadataHelper> metadataHelper,
    DSIExtSqlDataEngine* dataEngine)
    : DSIExtPartiallyFilteredMetadataSource(restrictions, std::move(metadataHelper), TAG_PROCEDURE_NAME),
      m_dataEngine(dataEngine)
{
    if (nullptr == m_dataEngine)
    {
        throw SEInvalidArgumentException("DSIExtProcedureColumnsMetadataSource",
                                         "DSIExtProcedureColumnsMetadataSource", __LINE__);
    }
    // A later row of a type replaces an earlier name.
    m_dataEngine->ReadTypeInformation(
        orvel_wstring(u"\\"), orvel_wstring(u"\""),
        [this](const orvel_wstring& typeName, int16_t sqlType) { m_typeNames[sqlType] = typeName; });
}

DSIExtProcedureColumnsMetadataSource::~DSIExtProcedureColumnsMetadataSource() = default;

void DSIExtProcedureColumnsMetadataSource::CloseCursor()
{
    // The result and its columns were obtained from the procedure, so they are dropped before it
    // is released. Once the listing has started, a later Move finds the null procedure and returns
    // false instead of starting again.
    m_result = nullptr;
    m_columns = nullptr;
    m_parameterMetadata.Reset();
    m_procedure = nullptr;
}

// Each call tries the sources of rows in a fixed order. For a procedure with two parameters and
// one result column, calls 1 and 2 return the parameters; call 3 finds no third parameter and
// returns the column; call 4 finds no more columns and opens the next procedure.
bool DSIExtProcedureColumnsMetadataSource::Move(int32_t direction, int64_t)
{
    if (DIRECTION_NEXT != direction)
    {
        RaiseTraverseDirectionNotSupported(direction);
    }
    // The first procedure is opened on the first call, not in the constructor, so filters handed
    // over in between still take effect.
    if (!m_isStarted)
    {
        m_isStarted = true;
        if (!MoveToNextOpenProcedure())
        {
            return false;
        }
    }
    while (!m_procedure.IsNull())
    {
        // The flag is false while result columns are being walked, which keeps the parameters from
        // being listed again between two columns.
        if (m_isOnParameter && MoveToNextParameter())
        {
            return true;
        }
        if (MoveToNextResultColumn())
        {
            return true;
        }
        if (!MoveToNextOpenProcedure())
        {
            return false;
        }
    }
    return false;
}

// Resets the walk before a procedure is opened. The result and column pointers came from the
// previous procedure, which MoveToNextProcedure releases, so they must not outlive this step.
bool DSIExtProcedureColumnsMetadataSource::MoveToNextOpenProcedure()
{
    m_result = nullptr;
    m_columns = nullptr;
    m_parameterMetadata.Reset();
    m_isOnParameter = true;
    m_isParametersInProgress = false;
    m_isResultsInProgress = false;
    m_columnIndex = 0;
    // A listed name the data store cannot open has no columns; the listing
    // goes on with the next name.
    while (MoveToNextProcedure(m_dataEngine, "DSIExtProcedureColumnsMetadataSource", m_procedure))
    {
        // A null procedure is not the end of the list, only a name without columns; the end is
        // signalled by the loop condition alone.
        if (!m_procedure.IsNull())
        {
            return true;
        }
    }
    return false;
}

bool DSIExtProcedureColumnsMetadataSource::MoveToNextParameter()
{
    std::vector<DSIExtProcedureParameter>* parameters = m_procedure->GetParameters();
    // The first call for a procedure sets up the walk at index 0, and later calls advance it. The
    // in-progress flag tells the two apart, so it has to be cleared whenever the walk ends or a
    // new procedure is opened.
    if (!m_isParametersInProgress)
    {
        m_parameterIndex = 0;
        m_isParametersInProgress = (nullptr != parameters) && !parameters->empty();
        // Remembered for the whole procedure, because it shifts the ordinal positions of all its
        // parameters, not just that of the first.
        m_isFirstReturnValue =
            m_isParametersInProgress && (PARAMETER_KIND_RETURN_VALUE == (*parameters)[0].GetParameterType());
    }
    else
    {
        ++m_parameterIndex;
    }
    // A null or empty list ends here on the first call, and a used-up one on a later call.
    // Clearing m_isOnParameter hands over to the result columns.
    if (!m_isParametersInProgress || (nullptr == parameters) || (m_parameterIndex >= parameters->size()))
    {
        m_isOnParameter = false;
        m_isParametersInProgress = false;
        m_parameterMetadata.Reset();
        return false;
    }
    m_isOnParameter = true;
    // Built once per row and kept, since GetMetadata is called for each cell and reads its type
    // facts from here.
    m_parameterMetadata = (*parameters)[m_parameterIndex].MakeTypeMetadata();
    return true;
}

// Walks the columns of the current result set and crosses into the next one when they run out, so
// the caller sees one continuous run of columns.
bool DSIExtProcedureColumnsMetadataSource::MoveToNextResultColumn()
{
    IResults* results = m_procedure->GetResults();
    if (!m_isResultsInProgress)
    {
        m_result = nullptr;
        if (nullptr != results)
        {
            // Rewinds to the first result set, so the walk does not depend on where the results
            // were left before.
            results->Reset();
            m_result = results->GetCurrentResult();
        }
        m_columnIndex = 0;
        m_isResultsInProgress = true;
    }
    else
    {
        ++m_columnIndex;
    }
    // On each pass the index is tested against the current result set. With sets of 2, 0 and 1
    // columns, the rows are indexes 0 and 1 of the first set and index 0 of the third; the empty
    // set is passed over.
    for (;;)
    {
        m_columns = (nullptr == m_result) ? nullptr : m_result->GetSelectColumns();
        if ((nullptr != m_columns) && (m_columnIndex < m_columns->GetColumnCount()))
        {
            m_isOnParameter = false;
            return true;
        }
        // The next result set that has columns.
        if ((nullptr == results) || !results->MoveToNextResult())
        {
            break;
        }
        // The index restarts at 0 with each result set, and so do the ordinal positions derived
        // from it.
        m_result = results->GetCurrentResult();
        m_columnIndex = 0;
    }
    // Puts the state back to the start, with no result and no walk in progress, so the next
    // procedure begins with its parameters.
    m_result = nullptr;
    m_columns = nullptr;
    m_columnIndex = 0;
    m_isResultsInProgress = false;
    m_isOnParameter = true;
    return false;
}

// Requires a current parameter row: neither the procedure, its list nor the index is checked here.
// The reference points into the procedure's own list, so it must not be kept past the next Move.
const DSIExtProcedureParameter& DSIExtProcedureColumnsMetadataSource::GetParameter() const
{
    return (*m_procedure->GetParameters())[m_parameterIndex];
}

IColumn* DSIExtProcedureColumnsMetadataSource::GetResultColumn() const
{
    return m_columns->GetColumn(m_columnIndex);
}

bool DSIExtProcedureColumnsMetadataSource::IsReturnValueRow() const
{
    // The flag is tested first, because on a result column's row the parameter index does not
    // point at a valid parameter.
    return m_isOnParameter && (PARAMETER_KIND_RETURN_VALUE == GetParameter().GetParameterType());
}

int32_t DSIExtProcedureColumnsMetadataSource::GetNullable() const
{
    // A return value is reported as not nullable whatever the parameter itself says. Both
    // nullability cells go through this method, so they agree: 0 in one and "NO" in the other.
    if (IsReturnValueRow())
    {
        return 0;
    }
    return DSIExtColumnsMetadataSource::GetNullableCode(m_isOnParameter ? GetParameter().GetNullable()
                                                                        : GetResultColumn()->IsNullable());
}

bool DSIExtProcedureColumnsMetadataSource::WriteTypeName(int16_t sqlType, SqlData* data, int64_t offset,
                                                         int64_t maxSize) const
{
    // The data store's own name wins; a type it did not list falls back to the standard name for
    // the SQL type.
    const auto found = m_typeNames.find(sqlType);
    return DSITypeUtilities::OutputWStringData(
        (m_typeNames.end() == found) ? SqlDataTypeUtilities::GetInstance()->GetSqlTypeName(sqlType)
                                     : found->second,
        data, offset, maxSize);
}

bool DSIExtProcedureColumnsMetadataSource::GetMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                       int64_t offset, int64_t maxSize)
{
    bool isMore = false;
    // The catalog, schema and procedure name come from the base class and are answered without
    // looking at the current row.
    if (GetEntryMetadata(columnTag, data, offset, maxSize, isMore))
    {
        return isMore;
    }
    // These cells are NULL for parameters and result columns alike, so they are answered before
    // the check for a current row.
    switch (columnTag)
    {
    case TAG_REMARKS:
    case TAG_COLUMN_DEF:
    case TAG_NUMERIC_PRECISION:
    case TAG_NUMERIC_SCALE:
    case TAG_TABLE_GUID:
    case TAG_TYPE_GUID:
    case TAG_PROPID:
    case TAG_ROWSET_NUMBER:
    case TAG_IS_NULLABLE_BIT:
        return DSIMetadataCellValue::WriteNull(data);
    default:
        break;
    }
    // What proves a current row depends on its kind: the type metadata for a parameter, the column
    // list for a result column. The code below dereferences them without further tests.
    if (m_procedure.IsNull() || (m_isOnParameter ? m_parameterMetadata.IsNull() : (nullptr == m_columns)))
    {
        // Not on a row.
        RaiseInvalidColumnNumber(columnTag);
    }
    // Exactly one of parameter and column is non-null from here on, so each use below must choose
    // by isParameter.
    const bool isParameter = m_isOnParameter;
    const DSIExtProcedureParameter* parameter = isParameter ? &GetParameter() : nullptr;
    IColumn* column = isParameter ? nullptr : GetResultColumn();
    const SqlTypeMetadata* metadata = isParameter ? m_parameterMetadata.Get() : column->GetMetadata();
    const int16_t sqlType = isParameter ? parameter->GetSqlType() : metadata->m_sqlType;
    // Parameters give their column size; result columns answer it.
    const uint64_t columnSize = isParameter
                                    ? static_cast<uint64_t>(std::max<int32_t>(0, parameter->GetColumnSize()))
                                    : column->GetColumnSize();
    switch (columnTag)
    {
    case TAG_COLUMN_NAME:
    {
        orvel_wstring name;
        if (isParameter)
        {
            parameter->GetName(name);
        }
        else
        {
            column->GetName(name);
        }
        return DSITypeUtilities::OutputWStringData(name, data, offset, maxSize);
    }
    case TAG_COLUMN_TYPE:
        // Parameters report their own kind, for example 5 for a return value; result columns have
        // no kind of their own and are written as 3.
        return DSIMetadataCellValue::WriteInteger(
            isParameter ? parameter->GetParameterType() : COLUMN_TYPE_RESULT_COLUMN, data);
    case TAG_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(sqlType, data);
    case TAG_TYPE_NAME:
        return WriteTypeName(sqlType, data, offset, maxSize);
    case TAG_COLUMN_SIZE:
        // A parameter reports its precision here. Its column size feeds the buffer and octet
        // lengths instead, so the two values can differ.
        return DSIMetadataCellValue::WriteInteger(isParameter
                                                      ? static_cast<int64_t>(parameter->GetPrecision())
                                                      : DSIMetadataCellValue::ClampToInt32(columnSize),
                                                  data);
    case TAG_BUFFER_LENGTH:
        return DSIMetadataCellValue::WriteInteger(
            DSIExtColumnsMetadataSource::GetBufferLength(metadata, columnSize), data);
    case TAG_DECIMAL_DIGITS:
        // This choice is made apart from WriteTypeCell and reads different fields: time types take
        // a length, not the precision. A change to one does not carry over to the other.
        if (metadata->m_isTimeOrTimestamp)
        {
            return DSIMetadataCellValue::WriteInteger(isParameter
                                                          ? static_cast<int64_t>(parameter->GetLength())
                                                          : metadata->m_lengthOrIntervalPrecision,
                                                      data);
        }
        if (metadata->m_isExactNumeric)
        {
            return DSIMetadataCellValue::WriteInteger(isParameter ? parameter->GetScale() : metadata->m_scale,
                                                      data);
        }
        if (metadata->m_isInterval)
        {
            return DSIMetadataCellValue::WriteInteger(
                isParameter ? parameter->GetPrecision() : metadata->m_precision, data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_NUM_PREC_RADIX:
        // Parameters supply their own radix, while the metadata decides whether the type has one
        // at all.
        if (metadata->m_isExactNumeric || metadata->m_isApproximateNumeric)
        {
            return DSIMetadataCellValue::WriteInteger(
                isParameter ? parameter->GetRadix() : metadata->m_numPrecRadix, data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_NULLABLE:
        return DSIMetadataCellValue::WriteInteger(GetNullable(), data);
    case TAG_SQL_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(metadata->m_verboseType, data);
    case TAG_SQL_DATETIME_SUB:
        return (0 == metadata->m_intervalCode)
                   ? DSIMetadataCellValue::WriteNull(data)
                   : DSIMetadataCellValue::WriteInteger(metadata->m_intervalCode, data);
    case TAG_CHAR_OCTET_LENGTH:
        // The same test and helper as for table columns, so a type gets the same octet length in
        // both listings.
        if (metadata->IsCharacterOrWide() || metadata->m_isBinary)
        {
            return DSIMetadataCellValue::WriteInteger(
                DSIExtColumnsMetadataSource::GetOctetLength(metadata, columnSize), data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_ORDINAL_POSITION:
        // A leading return value takes ordinal 0, so the shift by one is dropped. Position 0 is
        // written as 0 when the first parameter is a return value and as 1 when it is not;
        // position 1 becomes 1 or 2.
        if (isParameter)
        {
            return DSIMetadataCellValue::WriteInteger(
                static_cast<int64_t>(parameter->GetPosition()) + (m_isFirstReturnValue ? 0 : 1), data);
        }
        return DSIMetadataCellValue::WriteInteger(static_cast<int64_t>(m_columnIndex) + 1, data);
    case TAG_IS_NULLABLE:
        return DSIExtColumnsMetadataSource::WriteIsNullable(GetNullable(), data, offset, maxSize);
    case TAG_IS_RESULT_SET_COLUMN:
        return DSIMetadataCellValue::WriteInteger(isParameter ? 0 : 1, data);
    case TAG_UNSIGNED_ATTRIBUTE:
        // Signedness is reported for numeric types alone; the others get NULL, which keeps them
        // apart from signed numbers, written as 0.
        if (SqlDataTypeUtilities::GetInstance()->IsNumeric(metadata->m_sqlType))
        {
            return DSIMetadataCellValue::WriteInteger(metadata->m_isUnsigned ? 1 : 0, data);
        }
        return DSIMetadataCellValue::WriteNull(data);
    case TAG_USER_DATA_TYPE:
        return DSIMetadataCellValue::WriteInteger(
            isParameter ? parameter->GetCustomTypeCode() : metadata->m_customTypeCode, data);
    default:
        // There is no return after the switch, so an unknown tag must leave through this raise.
        RaiseInvalidColumnNumber(columnTag);
    }
}

} // namespace SQLEngine
} // namespace Orvel
