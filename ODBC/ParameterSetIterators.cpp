/*
 * Walks the parameter sets of an array execution, on one side reading input values from the
 * application's bound buffers, on the other writing output values back. The set number starts at
 * 0, runs from 1 to the array size and ends one past it, and both sides find a parameter's
 * addresses through the same positioning step. Input is loaded as soon as a set becomes current,
 * while output is written when the caller moves on, so the caller must go on until false comes
 * back. Converters and retrievers are kept per parameter and reused from set to set.
 */
#include "ODBC/ParameterSetIterators.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include <sqlext.h>

#include "DSI/IParamSetStatusList.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/HandleDiagnostics.h"
#include "ODBC/ParameterSetConversion.h"
#include "Support/EncodingConverterFactory.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

using namespace Orvel::Support;

namespace Orvel {
namespace ODBC {

namespace {

// The offset counts bytes, not SQLLEN elements, hence the detour through char*. A null base stays
// null, because adding an offset would turn "not bound" into an address that later gets read.
SQLLEN* OffsetLength(SQLLEN* base, int64_t offset)
{
    return (nullptr == base)
               ? nullptr
               : reinterpret_cast<SQLLEN*>(reinterpret_cast<char*>(base) + static_cast<intptr_t>(offset));
}

// Bytes one character of a character parameter of that encoding may take:
// a VARCHAR(n) value holds n characters, whatever their encoded size.
int64_t BytesPerCharacter(EncodingType encoding)
{
    const int32_t width = EncodingRegistry::GetCodeUnitWidth(encoding);
    // Where a code unit is wider than one byte, each unit counts as a character, so two-byte units
    // give 2. Encodings built on single bytes count their longest character instead.
    return (1 < width) ? width : EncodingRegistry::GetMaxBytesPerChar(encoding);
}

} // namespace

// Counts the sets to process up front, while m_currentSet stays 0, meaning before the first set.
// Array size, bind type and bind offset are copied here and serve the whole walk; the status array
// is read again by AdvanceSet.
ParamSetIteratorBase::ParamSetIteratorBase(AppDescriptor& apd, ParameterList& parameters,
                                           HandleDiagnostics& diagnostics)
    : m_apd(apd), m_parameters(parameters), m_diagnostics(diagnostics),
      m_arraySize(apd.GetHeader().m_arraySize), m_setsToProcess(0), m_currentSet(0), m_bindOffset(0),
      m_bindType(apd.GetHeader().m_bindType)
{
    apd.CaptureBindOffsetValue();
    m_bindOffset = apd.GetBindOffsetValue();
    const SQLUSMALLINT* operations = static_cast<const SQLUSMALLINT*>(apd.GetHeader().m_arrayStatusPtr);
    for (uint64_t set = 0; set < m_arraySize; ++set)
    {
        SQLUSMALLINT operation = SQL_PARAM_PROCEED;
        if (nullptr != operations)
        {
            // Copying the bytes works for an application array at any alignment. Without an array
            // the preset SQL_PARAM_PROCEED stands, so every set counts.
            std::memcpy(&operation, operations + set, sizeof(operation));
        }
        m_setsToProcess += (SQL_PARAM_IGNORE == operation) ? 0 : 1;
    }
}

// Set numbers are 1-based. With three sets of which the second is SQL_PARAM_IGNORE, successive
// calls give set 1, then set 3, then false with m_currentSet at 4. Further calls leave it at 4.
bool ParamSetIteratorBase::AdvanceSet()
{
    const SQLUSMALLINT* operations = static_cast<const SQLUSMALLINT*>(m_apd.GetHeader().m_arrayStatusPtr);
    while (static_cast<uint64_t>(m_currentSet) < m_arraySize)
    {
        ++m_currentSet;
        SQLUSMALLINT operation = SQL_PARAM_PROCEED;
        if (nullptr != operations)
        {
            std::memcpy(&operation, operations + (m_currentSet - 1), sizeof(operation));
        }
        if (SQL_PARAM_IGNORE != operation)
        {
            return true;
        }
    }
    // Past the last set: no set is current any more.
    m_currentSet =
        static_cast<int64_t>(std::min<uint64_t>(m_arraySize, std::numeric_limits<int64_t>::max() - 1)) + 1;
    return false;
}

// Needs a current set, since m_currentSet - 1 is the zero-based element index and would wrap to a
// huge number at 0. The offsets used for the two addresses belong to the element just positioned,
// so positioning comes first. Either address comes back null when the application bound none.
AppDescRecord& ParamSetIteratorBase::PositionParameter(size_t index, SQLLEN*& lengthPtr,
                                                       SQLLEN*& indicatorPtr)
{
    AppDescRecord* record = m_apd.GetRecord(static_cast<int16_t>(m_parameters.GetNumber(index)));
    PositionAppRecord(*record, m_bindType, m_bindOffset, static_cast<uint64_t>(m_currentSet - 1));
    lengthPtr = OffsetLength(record->GetOctetLengthPtr(), record->GetCurrentElementOffset());
    indicatorPtr = OffsetLength(record->GetIndicatorPtr(), record->GetCurrentElementOffset());
    return *record;
}

// Keeps a reference to pushed, so that set must outlive the iterator. Each parameter gets one
// converter slot and one transcoder slot, filled when first needed.
InputParamSetIterator::InputParamSetIterator(AppDescriptor& apd, ParameterList& parameters,
                                             HandleDiagnostics& diagnostics,
                                             const std::set<std::pair<int64_t, uint16_t>>& pushed)
    : ParamSetIteratorBase(apd, parameters, diagnostics), m_pushed(pushed),
      m_converters(parameters.GetSize()), m_transcoders(parameters.GetSize())
{}

bool InputParamSetIterator::MoveToNextParamSet()
{
    if (!AdvanceSet())
    {
        return false;
    }
    LoadSet();
    return true;
}

// Fills every parameter's holder for the current set by one of three routes: pushed values are
// just flagged, character data for a character parameter is transcoded, and the rest, NULL and
// default values included, goes through a C to SQL converter.
void InputParamSetIterator::LoadSet()
{
    for (size_t index = 0; index < m_parameters.GetSize(); ++index)
    {
        ExecutionParameterSource& source = m_parameters.GetSource(index);
        const uint16_t number = m_parameters.GetNumber(index);
        SqlData& value = source.GetData();
        // The same sources serve all sets, so the marks left by the previous set are cleared
        // before this one is examined.
        value.SetNull(false);
        source.SetDefault(false);
        source.SetValuePushed(false);
        SQLLEN* lengthPtr = nullptr;
        SQLLEN* indicatorPtr = nullptr;
        AppDescRecord& record = PositionParameter(index, lengthPtr, indicatorPtr);
        if (0 != m_pushed.count(std::make_pair(m_currentSet, number)))
        {
            source.SetValuePushed(true);
            continue;
        }
        CDataWrapper& wrapper = record.GetDataWrapper();
        const SqlTypeMetadata& sqlType = *value.GetMetadata();
        const int16_t cType = PieceDataRetriever::ResolveCType(record.GetConciseType(), sqlType);
        // NULL is looked up through the indicator address and default through the length address,
        // as the application may bind the two separately.
        const bool isNullValue =
            (nullptr != indicatorPtr) && (SQL_NULL_DATA == ReadApplicationLength(indicatorPtr));
        const bool isDefault =
            (nullptr != lengthPtr) && (SQL_DEFAULT_PARAM == ReadApplicationLength(lengthPtr));
        if (((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType)) && sqlType.IsCharacterOrWide() &&
            !isNullValue && !isDefault && (nullptr != wrapper.GetTargetAddress()))
        {
            TranscodeInput(index, record, lengthPtr, cType);
            continue;
        }
        // Made for the first set that needs it and reused for later ones, which reach it through
        // the same wrapper and value holder.
        if (nullptr == m_converters[index])
        {
            m_converters[index] = SqlConverterFactory::GetInstance()
                                      ->CreateCToSqlConverter(wrapper, value, &m_diagnostics)
                                      .Detach();
        }
        ConvertInputParameter(lengthPtr, indicatorPtr, wrapper, m_currentSet, number, source, m_diagnostics,
                              *m_converters[index]);
    }
}

// The caller has ruled out NULL, default and a null data address. The text is checked, a buffer is
// sized for the worst case, the converter fills it, and the holder is then cut to the bytes
// produced.
void InputParamSetIterator::TranscodeInput(size_t index, AppDescRecord& record, const SQLLEN* lengthPtr,
                                           int16_t cType)
{
    ExecutionParameterSource& source = m_parameters.GetSource(index);
    const uint16_t number = m_parameters.GetNumber(index);
    SqlData& value = source.GetData();
    const SqlTypeMetadata& sqlType = *value.GetMetadata();
    const void* data = record.GetDataWrapper().GetTargetAddress();
    const EncodingType from =
        (SQL_C_CHAR == cType) ? orvel_wstring::GetAnsiEncoding() : orvel_wstring::GetDriverManagerEncoding();

    int64_t length = CheckLengthOrIndicator(data, lengthPtr, m_currentSet, number);
    if (SQL_NTS == length)
    {
        length = NulTerminatedLength(data, cType);
    }
    CheckParameterText(data, length, cType, sqlType.m_isWideCharacter, m_currentSet, number);
    // The holder holds the parameter's characters at their largest encoded
    // size, or all of the value when the parameter has no length.
    int64_t room = 0;
    if (0 < sqlType.m_lengthOrIntervalPrecision)
    {
        // Ten characters at up to 4 bytes each give a room of 40. Capping the length before the
        // multiplication keeps the product within 64 bits; the cap further down makes it fit the
        // holder's 32-bit length.
        room = std::min<int64_t>(sqlType.m_lengthOrIntervalPrecision, std::numeric_limits<uint32_t>::max()) *
               BytesPerCharacter(sqlType.m_encoding);
    }
    else
    {
        room = static_cast<int64_t>(
            EncodingRegistry::GetMaxConvertedLength(static_cast<uint64_t>(length), from, sqlType.m_encoding));
    }
    room = std::min<int64_t>(room, std::numeric_limits<uint32_t>::max());
    // Empty text needs no converter: the value becomes a zero-length string, not NULL.
    if (0 == length)
    {
        value.SetLength(0);
        return;
    }
    EncodingConverter*& converter = m_transcoders[index];
    if ((nullptr == converter) || !converter->HasEncodings(from, sqlType.m_encoding))
    {
        // The slot is cleared before Create runs, so an exception there can't leave it pointing at
        // the deleted converter.
        delete converter;
        converter = nullptr;
        converter = EncodingConverterFactory().Create(from, sqlType.m_encoding, false).Detach();
    }
    else
    {
        converter->ClearPending();
    }
    // The holder must have its full size before its buffer is handed to the converter as target.
    value.SetLength(static_cast<uint32_t>(room));
    converter->SetSource(data, length);
    converter->SetTarget(value.GetBuffer(), room);
    const int32_t produced = converter->Convert(true);
    if (produced < 0)
    {
        throw ErrorException(DIAG_HY000, COMPONENT_ID_ODBC, u"InvalidConvResult");
    }
    value.SetLength(static_cast<uint32_t>(produced));
    const int64_t declared = sqlType.m_lengthOrIntervalPrecision;
    // Leftover input alone doesn't catch every overlong value. With 5 declared characters at up to
    // 4 bytes the room is 20, and 8 one-byte letters fit with no input left; the character count,
    // 8 against 5, is what raises the truncation error.
    if (converter->HasMoreInput() ||
        ((0 < declared) && (declared < CountCharacters(value.GetBuffer(), produced, sqlType.m_encoding))))
    {
        throw ErrorException(DIAG_22001, COMPONENT_ID_ODBC, u"StrRightTruncErr", m_currentSet, number);
    }
}

OutputParamSetIterator::OutputParamSetIterator(AppDescriptor& apd, ParameterList& parameters,
                                               HandleDiagnostics& diagnostics,
                                               DSI::IParamSetStatusList& statuses)
    : ParamSetIteratorBase(apd, parameters, diagnostics), m_statuses(statuses),
      m_pieceRetrievers(parameters.GetSize()), m_wholeRetrievers(parameters.GetSize())
{}

// With two sets, the first call writes nothing and makes set 1 current, the second writes set 1,
// the third writes set 2 and returns false, and a fourth writes nothing because m_currentSet is
// then 3. If writing throws, the set number does not advance.
bool OutputParamSetIterator::MoveToNextParamSet()
{
    if ((1 <= m_currentSet) && (static_cast<uint64_t>(m_currentSet) <= m_arraySize))
    {
        try
        {
            WriteSet();
        }
        catch (const ErrorException&)
        {
            m_statuses.SetParamSetStatus(static_cast<uint64_t>(m_currentSet), DSI::PARAM_SET_ERROR);
            throw;
        }
    }
    return AdvanceSet();
}

void OutputParamSetIterator::WriteSet()
{
    // The first parameter that throws ends the loop, leaving the later parameters of the set
    // unwritten.
    for (size_t index = 0; index < m_parameters.GetSize(); ++index)
    {
        WriteParameter(index);
    }
}

void OutputParamSetIterator::WriteParameter(size_t index)
{
    ExecutionParameterSource& source = m_parameters.GetSource(index);
    const uint16_t number = m_parameters.GetNumber(index);
    SQLLEN* lengthPtr = nullptr;
    SQLLEN* indicatorPtr = nullptr;
    AppDescRecord& record = PositionParameter(index, lengthPtr, indicatorPtr);
    CDataWrapper& wrapper = record.GetDataWrapper();
    // A parameter without a data buffer is accepted if its indicator in the application's memory
    // holds SQL_NULL_DATA; otherwise there is nowhere to put the value and HY090 is raised.
    if (nullptr == wrapper.GetTargetAddress())
    {
        if ((nullptr != indicatorPtr) && (SQL_NULL_DATA == ReadApplicationLength(indicatorPtr)))
        {
            return;
        }
        throw ErrorException(DIAG_HY090, COMPONENT_ID_ODBC, u"InvalidStrOrBuffLen", m_currentSet, number);
    }
    // An input/output parameter that was not written and has no indicator leaves the application's
    // buffer as it is.
    if ((SQL_PARAM_INPUT_OUTPUT == source.GetParameterType()) && (nullptr == indicatorPtr) &&
        !source.IsOutputWritten())
    {
        return;
    }
    SqlData& value = source.GetData();
    const SqlTypeMetadata& sqlType = *value.GetMetadata();
    const int16_t cType = PieceDataRetriever::ResolveCType(record.GetConciseType(), sqlType);
    // Character or binary data going to a character or binary C type takes the piece retriever. An
    // integer fetched as SQL_C_CHAR does not qualify and is retrieved whole.
    const bool inPieces = (sqlType.IsCharacterOrWide() || sqlType.m_isBinary) &&
                          ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType));
    if (inPieces)
    {
        PieceDataRetriever*& retriever = m_pieceRetrievers[index];
        if (nullptr == retriever)
        {
            retriever = new PieceDataRetriever(AutoPtr<DataSource>(new SqlDataSource(&value, number)),
                                               &m_diagnostics, number, true);
        }
        retriever->GetSource().SetSqlData(&value);
        retriever->SetTarget(&wrapper);
        // The retriever is kept between sets, so it must be restarted or it would carry its
        // position in the previous value over to this one.
        retriever->Restart();
        retriever->RetrieveNext(reinterpret_cast<int64_t*>(lengthPtr),
                                reinterpret_cast<int64_t*>(indicatorPtr), m_currentSet);
        return;
    }
    OutputParamRetriever*& retriever = m_wholeRetrievers[index];
    if (nullptr == retriever)
    {
        retriever = new OutputParamRetriever(&value, number, &m_diagnostics);
    }
    retriever->SetSqlData(&value);
    retriever->SetTarget(&wrapper);
    retriever->Retrieve(reinterpret_cast<int64_t*>(lengthPtr), reinterpret_cast<int64_t*>(indicatorPtr),
                        m_currentSet);
}

} // namespace ODBC
} // namespace Orvel
