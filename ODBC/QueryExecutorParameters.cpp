// The parameter side of QueryExecutor: the parameter sets handed to the data
// store at execution, and the data-at-execution dialogue (SQLParamData,
// SQLPutData) that collects values in pieces before it.

#include "ODBC/QueryExecutor.h"

#include <cstring>
#include <limits>

#include <sqlext.h>

#include "DSI/BadDefaultParamException.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/AppDescriptor.h"
#include "ODBC/ImplParamDescriptor.h"
#include "ODBC/ODBCInternalException.h"
#include "ODBC/ParamSetStatusList.h"
#include "ODBC/ParameterList.h"
#include "ODBC/ParameterSetConversion.h"
#include "ODBC/ParameterSetIterators.h"
#include "ODBC/ParameterValueSource.h"
#include "ODBC/Statement.h"
#include "ODBC/ValueChunks.h"
#include "Support/CriticalSectionLock.h"
#include "Support/EncodingConverterFactory.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"
#include "Support/NumberConverter.h"
#include "Support/StringUtilities.h"
#include "Support/TypedDataWrapper/Conversions/CDataPool.h"
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Pieces are pushed before QueryExecutor::Execute runs, outside its translation of this exception,
// so the same change to "07S01" is made here.
void PushPiece(DSI::IQueryExecutor& executor, int64_t set, ParameterValueSource& piece)
{
    try
    {
        executor.PushParamData(set, &piece);
    }
    catch (const DSI::BadDefaultParamException& exception)
    {
        throw ErrorException(DIAG_07S01, exception.GetComponentId(), exception.GetMessageKey(),
                             exception.GetRowNumber(), exception.GetColumnNumber());
    }
}

// Takes a piece's length (characters of text, bytes of binary data) off
// what the parameter may still receive: "22001" past the parameter's length.
void ChargeLength(int64_t& allowance, int64_t units, int64_t set, uint16_t parameter)
{
    // With an allowance of 10, a piece of 6 leaves 4 and a following piece of 5 leaves -1, which
    // raises the error. Using the allowance up exactly, down to 0, is allowed.
    allowance -= units;
    if (allowance < 0)
    {
        throw ErrorException(DIAG_22001, COMPONENT_ID_ODBC, u"StrRightTruncErr", set, parameter);
    }
}

// Hands the data store a piece of converted text from the piece buffer.
void PushTextPiece(DSI::IQueryExecutor& executor, ImplParamDescriptor& ipd, int64_t set, uint16_t parameter,
                   const std::vector<unsigned char>& buffer, int32_t count)
{
    AutoPtr<PushedInputParameterSource> piece = ipd.CreatePushedInputSource(parameter);
    SqlData& value = piece->GetData();
    // The value is marked present even when count is 0, so an empty text reaches the data store as
    // an empty string and not as NULL. The copy relies on the value's buffer having room for count
    // bytes, which is why the length is set first.
    value.SetNull(false);
    value.SetLength(static_cast<uint32_t>(count));
    if (0 < count)
    {
        std::memcpy(value.GetBuffer(), buffer.data(), static_cast<size_t>(count));
    }
    PushPiece(executor, set, *piece);
}

// The offset is given in code units and becomes part of the message. Being noreturn, it lets
// callers go on without a return after the call.
[[noreturn]] void RaiseUnpairedSurrogate(size_t offset, int64_t set, uint16_t parameter)
{
    throw ErrorException(DIAG_22018, COMPONENT_ID_ODBC, orvel_wstring(u"ParameterTextUnpairedSurrogate"),
                         {NumberConverter::ConvertUInt64ToWString(offset)}, set, parameter);
}

// Checks a piece of UTF-16 text as whole wide text is checked, except that a
// pair may be split between two pieces: pending says a lead unit ended the
// previous piece, and is set when one ends this piece.
void CheckWidePiece(const void* data, int64_t length, bool& pending, int64_t set, uint16_t parameter)
{
    const char16_t* units = static_cast<const char16_t*>(data);
    const size_t count = static_cast<size_t>(length) / 2;
    size_t start = 0;
    // A lead unit ended the previous piece, so the first unit here has to be a trail, DC00 to
    // DFFF. It completes the pair and is left out of the search below, where it would look
    // unpaired. An empty piece decides nothing and leaves pending set.
    if (pending && (0 < count))
    {
        if ((units[0] < 0xDC00) || (units[0] > 0xDFFF))
        {
            RaiseUnpairedSurrogate(0, set, parameter);
        }
        pending = false;
        start = 1;
    }
    if (start >= count)
    {
        return;
    }
    // The search starts at start, so its answer is relative to that; start is added back to get
    // the position in the piece. After a completed pair, a hit at index 1 is unit 2 of the piece.
    const size_t unpaired = StringUtilities::FindUnpairedSurrogate(units + start, count - start);
    if (std::u16string::npos == unpaired)
    {
        return;
    }
    // Only a lead unit in the very last place may wait for its other half. For 0041 D83D the
    // unpaired index is 1, which equals count - 1, so pending is set, and a next piece starting
    // with DE00 is accepted. The same lead followed by 0042 is an error, and so is a lone trail at
    // the end.
    const char16_t last = units[count - 1];
    if ((start + unpaired == count - 1) && (last >= 0xD800) && (last <= 0xDBFF))
    {
        pending = true;
        return;
    }
    RaiseUnpairedSurrogate(start + unpaired, set, parameter);
}

} // namespace

// Finishes the current parameter's value, then looks for the next one that needs data. The flush
// has to come first, because it pushes under the current set and parameter numbers, which
// BeginNeedDataParameter overwrites. False means that no further parameter needs data and
// execution can go ahead.
bool QueryExecutor::MoveToNextNeedDataParameter()
{
    AppDescriptor& apd = m_statement.GetAPD();
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    const uint16_t count = m_executor->GetNumParams();
    if (0 == count)
    {
        return false;
    }
    // Without an active dialogue the search begins anew; otherwise it continues from the current
    // position.
    const bool restart = !m_isNeedDataActive;
    if (m_isNeedDataActive && m_isLeadSurrogatePending)
    {
        // The value ended inside a surrogate pair.
        m_isLeadSurrogatePending = false;
        RaiseUnpairedSurrogate(0, m_currentParamSet, m_currentParameter);
    }
    // A flush is due only for converted text. A NULL or default value was pushed whole, and output
    // already pushed with no input left must not be sent a second time.
    if (m_isNeedDataActive && !m_pieceConverter.IsNull() && !m_isNullPieceSent && !m_isConverterOutputPushed)
    {
        FlushPieces();
    }
    // PutData takes the text path whenever a converter exists, so the old one must not live on
    // into a parameter that is not text.
    m_pieceConverter = AutoPtr<EncodingConverter>();

    DataAtExecPosition position;
    position.m_row = m_currentParamSet;
    position.m_record = m_currentParameter;
    bool isFirstSearch = restart;
    while (apd.FindNextDataAtExecParameter(isFirstSearch, position))
    {
        isFirstSearch = false;
        ImplParamDescRecord* description = ipd.GetRecord(static_cast<int16_t>(position.m_record));
        // Bindings beyond the statement's parameter count are passed over, as are output-only
        // parameters, which take no input value. A parameter without an IPD record is treated as
        // one that takes input.
        if ((count < position.m_record) ||
            ((nullptr != description) && (SQL_PARAM_OUTPUT == description->GetParameterType())))
        {
            continue;
        }
        BeginNeedDataParameter(position.m_row, position.m_record);
        return true;
    }
    // With the dialogue inactive, PutData and GetNeedDataToken raise an error, and the next call
    // here starts a new search.
    m_isNeedDataActive = false;
    return false;
}

// Sets up everything PutData relies on for one value. All per-value flags are reset here, so
// nothing from the previous parameter, such as a NULL already sent, affects this one. A declared
// length of 0 or less leaves the allowance practically unlimited.
void QueryExecutor::BeginNeedDataParameter(int64_t set, uint16_t parameter)
{
    AppDescriptor& apd = m_statement.GetAPD();
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    m_currentParamSet = set;
    m_currentParameter = parameter;
    m_isNeedDataActive = true;
    m_isNullPieceSent = false;
    m_isDataPut = false;
    m_isConverterOutputPushed = false;
    m_isLeadSurrogatePending = false;
    const SqlTypeMetadata& sqlType =
        ipd.GetRecordOrDefault(static_cast<int16_t>(m_currentParameter)).GetMetadata();
    const bool sqlChar = sqlType.IsCharacterOrWide();
    const bool sqlPiecewise = sqlChar || sqlType.m_isBinary;
    const int16_t cType = PieceDataRetriever::ResolveCType(
        apd.GetRecordOrDefault(static_cast<int16_t>(m_currentParameter)).GetConciseType(), sqlType);
    // Both sides have to be character or binary for a value to come in several pieces. A number
    // bound as SQL_C_LONG has to arrive in a single SQLPutData call, and a second call gets
    // "HY019".
    m_arePiecesAllowed =
        sqlPiecewise && ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType) || (SQL_C_BINARY == cType));
    m_codeUnitBytes = 1;
    // Only text to text gets a converter. Binary data, and text bound as SQL_C_BINARY, go through
    // PutData's whole-piece path, where each piece is pushed at once.
    if (sqlChar && ((SQL_C_CHAR == cType) || (SQL_C_WCHAR == cType)))
    {
        const EncodingType from = (SQL_C_CHAR == cType) ? orvel_wstring::GetAnsiEncoding()
                                                        : orvel_wstring::GetDriverManagerEncoding();
        m_pieceConverter = EncodingConverterFactory().Create(from, sqlType.m_encoding, false);
        m_codeUnitBytes = static_cast<uint8_t>(EncodingRegistry::GetCodeUnitWidth(sqlType.m_encoding));
    }
    // The allowance counts characters of character data, bytes of binary.
    m_byteAllowance = (0 < sqlType.m_lengthOrIntervalPrecision) ? sqlType.m_lengthOrIntervalPrecision
                                                                : std::numeric_limits<int64_t>::max();
    if (!m_pieceConverter.IsNull())
    {
        ResetPieceBuffer();
    }
    // While data is being collected, the processed count shows the set being worked on, 3 during
    // the third set. It is copied bytewise, as the application's variable need not be aligned.
    SQLULEN* processed = nullptr;
    ipd.GetHeaderFieldInternal(SQL_DESC_ROWS_PROCESSED_PTR, &processed, nullptr);
    if (nullptr != processed)
    {
        const SQLULEN processedSets = static_cast<SQLULEN>(m_currentParamSet);
        std::memcpy(processed, &processedSets, sizeof(processedSets));
    }
}

// Converts what is left with the end-of-value flag set and pushes it, even when that is zero
// bytes, so that an empty text still arrives as a value.
void QueryExecutor::FlushPieces()
{
    const int32_t produced = m_pieceConverter->Convert(true);
    if (produced < 0)
    {
        throw ODBCInternalException(u"FlushFailed");
    }
    PushTextPiece(*m_executor, m_statement.GetIPD(), m_currentParamSet, m_currentParameter, m_pieceBuffer,
                  produced);
    // One push has to be enough: input left over after the final conversion is treated as a
    // failure and not sent in another round.
    if (m_pieceConverter->HasMoreInput())
    {
        throw ODBCInternalException(u"FlushFailed");
    }
}

// The buffer is allocated at first use and then reused for later values. The converter writes from
// its start again, so its contents must have been pushed before this is called.
void QueryExecutor::ResetPieceBuffer()
{
    if (m_pieceBuffer.empty())
    {
        m_pieceBuffer.resize(static_cast<size_t>((0 < m_pieceBufferSize) ? m_pieceBufferSize : 65532));
    }
    m_isConverterOutputPushed = false;
    m_pieceConverter->SetTarget(m_pieceBuffer.data(), static_cast<int64_t>(m_pieceBuffer.size()));
}

// The bound pointer is returned as it stands and not read: with data at execution it is the
// application's own token for telling which parameter is being asked for.
SQLPOINTER QueryExecutor::GetNeedDataToken()
{
    AppDescRecord* record = m_isNeedDataActive
                                ? m_statement.GetAPD().GetRecord(static_cast<int16_t>(m_currentParameter))
                                : nullptr;
    if (nullptr == record)
    {
        throw ODBCInternalException(u"NoDataAtExecParameter");
    }
    return record->GetDataPtr();
}

void QueryExecutor::PutData(SQLPOINTER data, int64_t strLenOrInd)
{
    if (!m_isNeedDataActive)
    {
        throw ODBCInternalException(u"NoDataAtExecParameter");
    }
    AppDescriptor& apd = m_statement.GetAPD();
    ImplParamDescriptor& ipd = m_statement.GetIPD();
    // The APD lock comes before the IPD lock, the order the class asks of its callers. Taking them
    // the other way round could deadlock with a thread that follows that order.
    CriticalSectionLock apdLock(apd.GetLock());
    CriticalSectionLock ipdLock(ipd.GetLock());
    const int64_t set = m_currentParamSet;
    const uint16_t parameter = m_currentParameter;
    AppDescRecord& binding = apd.GetRecordOrDefault(static_cast<int16_t>(parameter));
    ImplParamDescRecord& description = ipd.GetRecordOrDefault(static_cast<int16_t>(parameter));
    const SqlTypeMetadata& sqlType = description.GetMetadata();
    const bool isNullOrDefault = (SQL_NULL_DATA == strLenOrInd) || (SQL_DEFAULT_PARAM == strLenOrInd);
    // These checks concern the second and later pieces only. A first piece may be of any C type,
    // and may be NULL or the default.
    if (m_isDataPut)
    {
        if (!m_arePiecesAllowed)
        {
            throw ErrorException(DIAG_HY019, COMPONENT_ID_ODBC, u"SendNonCharBinaryConcatData", set,
                                 parameter);
        }
        // NULL and default stand for a whole value, so nothing can be added after one, nor can one
        // follow data already sent.
        if (m_isNullPieceSent || isNullOrDefault || (nullptr == data))
        {
            throw ErrorException(DIAG_HY020, COMPONENT_ID_ODBC, u"SendConcatDataForDefaultOrNullParam", set,
                                 parameter);
        }
    }
    CheckCToSqlConvertible(binding.GetConciseType(), sqlType.GetSqlType(), set, parameter);
    // NULL, default and a null data pointer hold no text to transcode, so they take the
    // whole-piece path even when a converter exists.
    if (!m_pieceConverter.IsNull() && !isNullOrDefault && (nullptr != data))
    {
        // Text in pieces: transcoded into the piece buffer, which goes to the
        // data store each time it is full; the rest waits for the next piece
        // or the end of the value.
        const SQLLEN declared = strLenOrInd;
        int64_t length = CheckLengthOrIndicator(data, &declared, set, parameter);
        const int16_t cType = PieceDataRetriever::ResolveCType(binding.GetConciseType(), sqlType);
        // The terminator is searched for by C type, since wide text ends with a whole zero code
        // unit and not with one zero byte.
        if (SQL_NTS == length)
        {
            length = NulTerminatedLength(data, cType);
        }
        // Text is charged as it arrives, so that the piece that passes the
        // parameter's length fails.
        const EncodingType from = (SQL_C_CHAR == cType) ? orvel_wstring::GetAnsiEncoding()
                                                        : orvel_wstring::GetDriverManagerEncoding();
        if (SQL_C_WCHAR == cType)
        {
            // Each piece holds whole code units: a pair may span two pieces,
            // a code unit may not.
            CheckWideTextLength(length, set, parameter);
            if (2 == EncodingRegistry::GetCodeUnitWidth(from))
            {
                CheckWidePiece(data, length, m_isLeadSurrogatePending, set, parameter);
            }
        }
        // Charged before the converter sees the piece, so none of a piece that is too long is
        // converted. Characters are counted in the application's encoding, which is the one the
        // piece is in.
        ChargeLength(m_byteAllowance, CountCharacters(data, length, from), set, parameter);
        m_pieceConverter->SetSource(data, length);
        // If the last output was pushed, the buffer can be reused from its start. Otherwise it
        // still holds text waiting to be sent, and the new piece is added behind it.
        if (m_isConverterOutputPushed)
        {
            ResetPieceBuffer();
        }
        for (;;)
        {
            const int32_t produced = m_pieceConverter->Convert(false);
            // -1 means the input is used up and the output stays in the buffer for now. With a
            // buffer of 65532 bytes, text that converts to 100000 single-byte characters is pushed
            // once in full, and the remaining 34468 bytes wait.
            if (-1 == produced)
            {
                break;
            }
            if (produced < 0)
            {
                throw ODBCInternalException(u"InvalidConvResult");
            }
            PushTextPiece(*m_executor, ipd, set, parameter, m_pieceBuffer, produced);
            m_isConverterOutputPushed = true;
            // Leaving here keeps the pushed flag set, which tells the next piece to reset the
            // buffer and the end of the value to skip the flush.
            if (!m_pieceConverter->HasMoreInput())
            {
                break;
            }
            ResetPieceBuffer();
        }
    }
    else
    {
        // A whole piece: converted from the application's C type.
        CDataPool* pool = CDataPool::EnsureInstance();
        AutoPtr<CDataWrapper> wrapper = pool->Acquire(binding.GetConciseType());
        try
        {
            // Precision, scale and lengths come from the binding, while the data pointer comes
            // from this call: the bound pointer is only a token here.
            const SqlCTypeMetadata& bound = *binding.GetDataWrapper().Metadata;
            wrapper->Metadata->m_length = bound.m_length;
            wrapper->Metadata->m_precision = bound.m_precision;
            wrapper->Metadata->m_scale = bound.m_scale;
            wrapper->Metadata->m_octetLength = bound.m_octetLength;
            wrapper->Data = data;
            AutoPtr<PushedInputParameterSource> piece = ipd.CreatePushedInputSource(parameter);
            AutoPtr<ICToSqlConverter> converter = SqlConverterFactory::GetInstance()->CreateCToSqlConverter(
                *wrapper, piece->GetData(), &m_statement.GetDiagnostics());
            const SQLLEN declared = strLenOrInd;
            // SQLPutData has one argument for both length and indicator, so the same value is
            // passed for each.
            ConvertInputParameter(&declared, &declared, *wrapper, set, parameter, *piece,
                                  m_statement.GetDiagnostics(), *converter);
            pool->Release(wrapper);
            const SqlData& value = piece->GetData();
            // The charge follows the conversion on this path, so text is counted in the SQL type's
            // encoding and binary in bytes. It still comes before the push, so a piece that is too
            // long does not reach the data store.
            if (!value.IsNull() && !piece->IsDefault() && (sqlType.IsCharacterOrWide() || sqlType.m_isBinary))
            {
                const int64_t units =
                    sqlType.m_isBinary
                        ? value.GetLength()
                        : CountCharacters(value.GetBuffer(), value.GetLength(), sqlType.m_encoding);
                ChargeLength(m_byteAllowance, units, set, parameter);
            }
            PushPiece(*m_executor, set, *piece);
        }
        catch (...)
        {
            pool->Release(wrapper);
            throw;
        }
        // Bars further pieces for this value and keeps MoveToNextNeedDataParameter from flushing
        // an empty text after the NULL.
        if (isNullOrDefault)
        {
            m_isNullPieceSent = true;
        }
    }
    // Reached only when the piece went through. The pair is handed to the input iterator at
    // execution, to mark a parameter whose data was pushed ahead. A first piece that throws leaves
    // m_isDataPut false, so the next call counts as a first piece again.
    m_pushedPairs.insert(std::make_pair(set, parameter));
    m_isDataPut = true;
}

uint64_t QueryExecutor::ExecuteParameterSets(AppDescriptor& apd, ImplParamDescriptor& ipd,
                                             uint16_t parameterCount, ParamSetStatusList& statuses)
{
    HandleDiagnostics& diagnostics = m_statement.GetDiagnostics();
    // Without parameters there is nothing to check or iterate: the data store gets null iterators
    // and the statement counts as one set.
    if (0 == parameterCount)
    {
        m_executor->FinalizePushedParamData();
        m_executor->Execute(&diagnostics, nullptr, nullptr, &statuses);
        return 1;
    }
    // The bindings are checked before the data store is involved, so a bad binding fails before
    // anything runs.
    CheckParameterBindings(apd, ipd, parameterCount);
    // Both lists are declared before the iterators built on them, so they are destroyed after
    // them.
    AutoPtr<ParameterList> inputs = ParameterList::MakeInputList(ipd, parameterCount);
    AutoPtr<ParameterList> outputs = ParameterList::MakeOutputList(ipd, parameterCount);
    InputParamSetIterator inputSets(apd, *inputs, diagnostics, m_pushedPairs);
    OutputParamSetIterator outputSets(apd, *outputs, diagnostics, statuses);
    // Closes the pushed data before execution, after which the data store should expect no more
    // pieces.
    m_executor->FinalizePushedParamData();
    m_executor->Execute(&diagnostics, &inputSets, &outputSets, &statuses);
    // Read after the run, when the iterator has been used. The caller takes 0 to mean that every
    // set was ignored. Exceptions from the run pass through here and are translated in
    // QueryExecutor::Execute.
    return inputSets.GetParamSetCount();
}

} // namespace ODBC
} // namespace Orvel
