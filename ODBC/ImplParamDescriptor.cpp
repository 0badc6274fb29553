/*
 * Holds the parameter records and lets two sides write them: the application, through field and
 * record setters and descriptor copies, and the data store, through registration callbacks while
 * it describes a statement. An application write is wrapped in a guard that compares the record
 * before and after, and a changed description makes the record the application's. That ownership
 * decides, when a statement is described again, which records follow the data store and which are
 * left alone. m_lock guards the records and the header, and it has to be re-entrant because
 * methods that hold it call others that take it again.
 */
#include "ODBC/ImplParamDescriptor.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <sqlext.h>

#include "DSI/CallbackException.h"
#include "DSI/IQueryExecutor.h"
#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/NoDataException.h"
#include "ODBC/ParameterRegistrationSource.h"
#include "ODBC/ParameterValueSource.h"
#include "Support/CriticalSectionLock.h"
#include "Support/EncodingRegistry.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// ODBC numbers the bookmark column 0. Refusing it here, before a record is looked up or made, also
// keeps slot 0 of the records empty.
void CheckNotBookmark(int16_t recordNumber)
{
    if (0 == recordNumber)
    {
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, orvel_wstring(u"BookmarkColumnNotSupported"));
    }
}

// Runs a copy step that the source may not have the field for.
template <typename Step> void UnlessFieldMissing(const Step& step)
{
    // Only HY091, the state for a field the descriptor does not have, is swallowed. Every other
    // error goes on to the caller and ends the copy.
    try
    {
        step();
    }
    catch (const ErrorException& exception)
    {
        if (DIAG_HY091 != exception.GetDiagState())
        {
            throw;
        }
    }
}

// An application's write to a record: the record becomes the
// application's when the write changed its description, however it ends.
// Text declared for a number of its own scale or length (a decimal, a
// varint) or for an integer still stands for that number (text has no scale
// to round to): a floating value bound so is written as the exact number it
// is, whatever length the text was given (2^60 for a bigint is
// 1152921504606846976, not its shortest text). Where the value is not
// written as it is (computed with, compared, handed back), a DECIMAL(p,s)
// declared keeps its digits too: it rounds only a value stored.
class ApplicationWrite
{
public:
    // Must be constructed before the first SetField of the write. The flags are read now because a
    // change of type re-initialises the description and SetDescribedByDataStore clears them, so by
    // the destructor the earlier state would be gone.
    explicit ApplicationWrite(ImplParamDescRecord& record)
        : m_record(record), m_before(record.GetDescription()),
          m_wasScaleOfValue(record.GetMetadata().m_isScaleOfValue || record.GetMetadata().m_isPrecisionOfValue ||
                            record.GetMetadata().m_isInteger),
          m_isKeptWhole(record.KeepsDeclaredDigits())
    {}
    // Runs also when SetField throws half way, so a write that got as far as changing the type
    // still counts. Writing back the values already there compares equal and leaves the record the
    // data store's.
    ~ApplicationWrite()
    {
        if (!(m_before == m_record.GetDescription()))
        {
            // Clears both value flags as well, so m_isScaleOfValue can only be set after this
            // call.
            m_record.SetDescribedByDataStore(false);
            const SqlTypeMetadata& declared = m_record.GetMetadata();
            // A bigint parameter redeclared as character text was an integer before, so its flag
            // is set. A DECIMAL(10,2) declared over a parameter that keeps its digits gets the
            // flag too; over one whose value is simply stored it does not, and its scale of 2
            // applies.
            if ((m_wasScaleOfValue && declared.IsCharacterOrWide()) ||
                (m_isKeptWhole && declared.m_isExactNumeric))
            {
                m_record.GetMetadata().m_isScaleOfValue = true;
            }
        }
    }
    // A copy would settle the same write a second time in its own destructor.
    ApplicationWrite(const ApplicationWrite&) = delete;
    ApplicationWrite& operator=(const ApplicationWrite&) = delete;

private:
    ImplParamDescRecord& m_record;
    // A value, not a reference: the record changes underneath while the guard waits to compare.
    const ImplParamDescRecord::Description m_before;
    const bool m_wasScaleOfValue;
    const bool m_isKeptWhole;
};

} // namespace

// The registrar only keeps a reference to this object, so handing it out before construction has
// finished does no harm. The default record answers reads of empty slots.
ImplParamDescriptor::ImplParamDescriptor(uintptr_t handle, Connection& connection,
                                         HandleDiagnostics& parentDiagnostics)
    : Descriptor(handle, connection, parentDiagnostics, SQL_DESC_ALLOC_AUTO), m_registrar(*this),
      m_defaultRecord(0)
{}

// Defined here because the header only forward-declares ParameterRegistrationSource, and
// destroying the owned sources needs the complete type.
ImplParamDescriptor::~ImplParamDescriptor() {}

// These four belong to the descriptor as a whole, so for them the record number is ignored, 0
// included.
bool ImplParamDescriptor::IsHeaderField(int16_t fieldId)
{
    return (SQL_DESC_ALLOC_TYPE == fieldId) || (SQL_DESC_ARRAY_STATUS_PTR == fieldId) ||
           (SQL_DESC_COUNT == fieldId) || (SQL_DESC_ROWS_PROCESSED_PTR == fieldId);
}

// Stricter than ImplParamDescRecord::IsWritableField, which governs internal writes: CopyFrom sets
// SQL_DESC_UNSIGNED and SQL_DESC_CASE_SENSITIVE straight on the record, past this check.
void ImplParamDescriptor::CheckFieldWritable(int16_t fieldId)
{
    switch (fieldId)
    {
    case SQL_DESC_ALLOC_TYPE:
    case SQL_DESC_UNSIGNED:
    case SQL_DESC_FIXED_PREC_SCALE:
    case SQL_DESC_CASE_SENSITIVE:
    case SQL_DESC_TYPE_NAME:
    case SQL_DESC_LOCAL_TYPE_NAME:
    case SQL_DESC_NUM_PREC_RADIX:
    case SQL_DESC_NULLABLE:
        throw ErrorException(DIAG_HY091, COMPONENT_ID_ODBC, orvel_wstring(u"ReadOnlyDescField"));
    default:
        return;
    }
}

ImplParamDescRecord* ImplParamDescriptor::GetRecord(int16_t recordNumber)
{
    return m_records.Get(recordNumber);
}

// For reading only: the default record stands in for every empty slot, so a write through this
// reference would show up in all of them.
ImplParamDescRecord& ImplParamDescriptor::GetRecordOrDefault(int16_t recordNumber)
{
    return m_records.GetOrDefault(recordNumber, m_defaultRecord, u"DescRecNotFound");
}

ImplParamDescRecord& ImplParamDescriptor::GetOrCreateRecord(int16_t recordNumber)
{
    CheckNotBookmark(recordNumber);
    // COUNT is passed along because it must grow together with the records. The factory gives a
    // new record its own number, by which scratch records are later matched to it.
    return m_records.GetOrCreate(recordNumber, m_header.m_count,
                                 [recordNumber] { return new ImplParamDescRecord(recordNumber); });
}

void ImplParamDescriptor::ResetRecords()
{
    CriticalSectionLock lock(m_lock);
    // Only the records and COUNT go. The array status and rows processed pointers the application
    // set survive a new prepare.
    m_records.Resize(0);
    m_header.m_count = 0;
    m_isDescribed = false;
}

void ImplParamDescriptor::GetField(HandleDiagnostics* diagnostics, int16_t recordNumber, int16_t fieldId,
                                   void* value, int32_t bufferLength, int32_t* stringLength,
                                   bool lengthsInCharacters)
{
    CriticalSectionLock lock(m_lock);
    // Header fields come first because their record number means nothing. The field is then
    // checked before the number, so an unknown field on record 0 is reported as an invalid field,
    // not as a bookmark.
    if (IsHeaderField(fieldId))
    {
        ReadHeaderField(fieldId, value, stringLength);
        return;
    }
    if (!ImplParamDescRecord::IsReadableField(fieldId))
    {
        DescriptorFieldInfo::RaiseInvalidField();
    }
    CheckNotBookmark(recordNumber);
    GetRecordOrDefault(recordNumber)
        .GetField(diagnostics, fieldId, value, bufferLength, stringLength, lengthsInCharacters);
}

void ImplParamDescriptor::SetField(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength)
{
    if (SQL_DESC_UNNAMED == fieldId)
    {
        CheckNotBookmark(recordNumber);
        // Only the data store names parameters.
        if (SQL_NAMED == static_cast<int16_t>(reinterpret_cast<uintptr_t>(value)))
        {
            throw ErrorException(DIAG_HY092, COMPONENT_ID_ODBC, orvel_wstring(u"DescUnnamedNotAllowed"));
        }
    }
    Descriptor::SetField(recordNumber, fieldId, value, bufferLength);
}

void ImplParamDescriptor::SetFieldValue(int16_t recordNumber, int16_t fieldId, void* value,
                                        int32_t bufferLength)
{
    CriticalSectionLock lock(m_lock);
    if (IsHeaderField(fieldId))
    {
        WriteHeaderField(fieldId, value);
        // The records must follow the new COUNT at once, or HasRecord would go on finding records
        // beyond it.
        if (SQL_DESC_COUNT == fieldId)
        {
            m_records.Resize(m_header.m_count);
        }
        return;
    }
    if (!ImplParamDescRecord::IsWritableField(fieldId))
    {
        DescriptorFieldInfo::RaiseInvalidField();
    }
    // The record is made before the value is looked at, so it stays in place even when SetField
    // refuses the value.
    ImplParamDescRecord& record = GetOrCreateRecord(recordNumber);
    // Declared after the lock, so its destructor compares and marks the record while the lock is
    // still held.
    ApplicationWrite write(record);
    record.SetField(fieldId, value, bufferLength);
}

bool ImplParamDescriptor::HasRecord(int16_t recordNumber)
{
    CriticalSectionLock lock(m_lock);
    // An empty slot below COUNT has no record either, which is how CopyFrom finds the gaps in a
    // source.
    return nullptr != GetRecord(recordNumber);
}

void ImplParamDescriptor::DropRecord(int16_t recordNumber)
{
    CriticalSectionLock lock(m_lock);
    m_records.Drop(recordNumber, m_header.m_count);
}

void ImplParamDescriptor::GetRecord(HandleDiagnostics* diagnostics, int16_t recordNumber, SQLWCHAR* name,
                                    int16_t bufferLength, int16_t* stringLength, int16_t* type,
                                    int16_t* subType, SQLLEN* length, int16_t* precision, int16_t* scale,
                                    int16_t* nullable)
{
    CriticalSectionLock lock(m_lock);
    CheckNotBookmark(recordNumber);
    ImplParamDescRecord& record = GetRecordOrDefault(recordNumber);
    // The name is fetched even when only its length is wanted. The length goes through a 32-bit
    // local because GetField reports 32 bits and the caller's output has 16.
    if ((nullptr != name) || (nullptr != stringLength))
    {
        int32_t nameLength = 0;
        record.GetField(diagnostics, SQL_DESC_NAME, name, bufferLength, &nameLength, true);
        if (nullptr != stringLength)
        {
            // A name too long for 16 bits was cut anyway: report the most.
            *stringLength = static_cast<int16_t>(std::min<int32_t>(nameLength, INT16_MAX));
        }
    }
    // The void pointers lose the output types, so the field id alone decides how many bytes are
    // written. A new pair must match the width its field has in GetField.
    const struct
    {
        void* m_output;
        int16_t m_fieldId;
    } outputs[] = {{type, SQL_DESC_TYPE},           {subType, SQL_DESC_DATETIME_INTERVAL_CODE},
                   {length, SQL_DESC_OCTET_LENGTH}, {precision, SQL_DESC_PRECISION},
                   {scale, SQL_DESC_SCALE},         {nullable, SQL_DESC_NULLABLE}};
    for (const auto& output : outputs)
    {
        if (nullptr != output.m_output)
        {
            record.GetField(diagnostics, output.m_fieldId, output.m_output, 0, nullptr, false);
        }
    }
}

void ImplParamDescriptor::SetRecord(int16_t recordNumber, int16_t type, int16_t subType, SQLLEN length,
                                    int16_t precision, int16_t scale, void* data, SQLLEN*, SQLLEN*)
{
    CriticalSectionLock lock(m_lock);
    ImplParamDescRecord& record = GetOrCreateRecord(recordNumber);
    // One guard spans all the writes below, so only the net result counts: setting exactly what
    // the data store described leaves the record its own.
    ApplicationWrite write(record);
    // The type goes first, since changing it re-initialises the description and could undo sizes
    // set earlier. A datetime or interval type is only complete with its subcode: in ODBC, type 9
    // with subcode 3 is the timestamp type 93. For other types the subcode is ignored.
    if (SQL_DATETIME == type)
    {
        int16_t concise = DescRecord::DatetimeSubcodeToConciseType(subType);
        record.SetField(SQL_DESC_CONCISE_TYPE, &concise, SQL_IS_SMALLINT);
    }
    else if (SQL_INTERVAL == type)
    {
        int16_t concise = DescRecord::IntervalSubcodeToConciseType(subType);
        record.SetField(SQL_DESC_CONCISE_TYPE, &concise, SQL_IS_SMALLINT);
    }
    else
    {
        record.SetField(SQL_DESC_TYPE, &type, SQL_IS_SMALLINT);
    }
    // SQLLEN is narrower than 64 bits on some platforms, so the field is given the address of a
    // 64-bit copy.
    int64_t octetLength = length;
    record.SetField(SQL_DESC_OCTET_LENGTH, &octetLength, SQL_IS_INTEGER);
    record.SetField(SQL_DESC_PRECISION, &precision, SQL_IS_SMALLINT);
    record.SetField(SQL_DESC_SCALE, &scale, SQL_IS_SMALLINT);
    // Goes last because in ODBC setting the data pointer asks for a consistency check, which needs
    // the type and sizes in place. The pointer itself is the value, hence no address is taken.
    record.SetField(SQL_DESC_DATA_PTR, data, SQL_IS_POINTER);
}

void ImplParamDescriptor::CopyFrom(Descriptor& source)
{
    if (&source == this)
    {
        return; // emptying the target first would lose what is to be copied
    }
    CriticalSectionLock lock(m_lock);
    int16_t count = 0;
    void* arrayStatus = nullptr;
    source.GetHeaderFieldInternal(SQL_DESC_COUNT, &count, nullptr);
    source.GetHeaderFieldInternal(SQL_DESC_ARRAY_STATUS_PTR, &arrayStatus, nullptr);
    m_header.m_arrayStatusPtr = arrayStatus;
    // The records go; COUNT then follows the records copied.
    m_records.Resize(0);
    m_header.m_count = 0;
    // A source without this field leaves the target's own pointer as it was.
    if (source.IsHeaderField(SQL_DESC_ROWS_PROCESSED_PTR))
    {
        void* rowsProcessed = nullptr;
        source.GetHeaderFieldInternal(SQL_DESC_ROWS_PROCESSED_PTR, &rowsProcessed, nullptr);
        m_header.m_rowsProcessedPtr = rowsProcessed;
    }
    const int32_t codeUnit = EncodingRegistry::GetCodeUnitWidth(orvel_wstring::GetDriverManagerEncoding());
    for (int16_t number = 1; (0 < number) && (number <= count); ++number)
    {
        // Gaps are carried over as gaps, not filled with default records.
        if (!source.HasRecord(number))
        {
            continue;
        }
        // Has to leave a record in the slot, as the next line dereferences it unchecked. The old
        // records are gone, so this one starts out not described by the data store, and a later
        // new description keeps it as the application's.
        CopyRecordTypeFields(source, number, number);
        ImplParamDescRecord& record = *m_records.Get(number);
        // Application sources describe no parameter: they lack these fields.
        UnlessFieldMissing([&] {
            // Each field has a wrapper of its own, so one the source lacks does not skip the rest.
            // The read comes before the write, so a missing field leaves the record's default.
            int16_t isUnsigned = 0;
            source.GetRecordFieldInternal(number, SQL_DESC_UNSIGNED, &isUnsigned);
            record.SetField(SQL_DESC_UNSIGNED, &isUnsigned, SQL_IS_SMALLINT);
        });
        UnlessFieldMissing([&] {
            int16_t parameterType = 0;
            source.GetRecordFieldInternal(number, SQL_DESC_PARAMETER_TYPE, &parameterType);
            record.SetField(SQL_DESC_PARAMETER_TYPE, &parameterType, SQL_IS_SMALLINT);
        });
        UnlessFieldMissing([&] {
            int32_t caseSensitive = 0;
            source.GetRecordFieldInternal(number, SQL_DESC_CASE_SENSITIVE, &caseSensitive);
            record.SetField(SQL_DESC_CASE_SENSITIVE, &caseSensitive, SQL_IS_INTEGER);
        });
        UnlessFieldMissing([&] {
            int16_t unnamed = 0;
            source.GetRecordFieldInternal(number, SQL_DESC_UNNAMED, &unnamed);
            // Written on the record itself, so the refusal of SQL_NAMED in SetField does not apply
            // and a named parameter stays named.
            record.SetField(SQL_DESC_UNNAMED, &unnamed, SQL_IS_SMALLINT);
        });
        UnlessFieldMissing([&] {
            // The first call only asks for the length in bytes, the second fetches the text with
            // room for a terminator. A name of three UTF-16 units gives 6 bytes and a buffer of 8;
            // the 6 without the terminator are passed on.
            int32_t byteLength = 0;
            source.GetField(nullptr, number, SQL_DESC_NAME, nullptr, 0, &byteLength, false);
            std::vector<char> name(static_cast<size_t>(std::max(byteLength, 0)) + codeUnit, 0);
            source.GetField(nullptr, number, SQL_DESC_NAME, name.data(), static_cast<int32_t>(name.size()),
                            nullptr, false);
            record.SetField(SQL_DESC_NAME, name.data(), std::max(byteLength, 0));
        });
        // With a COUNT of 32767 the loop condition holds for every positive number, so the loop
        // must end before the increment leaves the 16-bit range.
        if (INT16_MAX == number)
        {
            break;
        }
    }
}

void ImplParamDescriptor::CheckRecordsSequential(uint16_t count)
{
    m_records.CheckSequential(count, m_header.m_count);
}

void ImplParamDescriptor::PopulateParameters(DSI::IQueryExecutor& queryExecutor)
{
    CriticalSectionLock lock(m_lock);
    m_isRegistrationPermitted = true;
    // Set before the call, so it holds also when the data store fails part way. Only ResetRecords
    // clears it.
    m_isDescribed = true;
    try
    {
        // The lock stays held while the data store calls back. Each RegisterParameter made on this
        // thread enters it again.
        queryExecutor.PopulateParameters(&m_registrar);
    }
    catch (...)
    {
        m_isRegistrationPermitted = false;
        m_registrationSources.clear();
        throw;
    }
    m_isRegistrationPermitted = false;
    // Destroys the sources handed out, so the data store must not keep their pointers beyond its
    // own call.
    m_registrationSources.clear();
    // Checked only now because a parameter's type and sizes arrive piece by piece through its
    // source. Registration stops at 32767, which keeps the cast in range.
    for (size_t number = 1; number < m_records.GetSlotCount(); ++number)
    {
        ImplParamDescRecord* record = m_records.Get(static_cast<int16_t>(number));
        if (nullptr != record)
        {
            record->ValidateConsistency(record->GetMetadata().m_sqlType, record->GetMetadata());
        }
    }
    // An application's own record takes where its parameter now stands.
    for (const AutoPtr<ImplParamDescRecord>& described : m_scratchRecords)
    {
        ImplParamDescRecord* record = m_records.Get(described->GetRecordNumber());
        if (nullptr != record)
        {
            record->SetKeepsDeclaredDigits(described->KeepsDeclaredDigits());
        }
    }
}

void ImplParamDescriptor::DescribeParametersAgain(DSI::IQueryExecutor& queryExecutor)
{
    CriticalSectionLock lock(m_lock);
    // However the description ends, the next one starts afresh.
    struct Reset
    {
        ImplParamDescriptor& m_owner;
        ~Reset()
        {
            m_owner.m_isKeepingApplicationRecords = false;
            m_owner.m_scratchRecords.clear();
        }
    } reset{*this};
    // Set once the guard exists, so an exception from the data store cannot leave it on for the
    // next prepare. The guard also ends before the lock is released.
    m_isKeepingApplicationRecords = true;
    PopulateParameters(queryExecutor);
}

DSI::IParameterSource* ImplParamDescriptor::RegisterParameter(uint16_t parameterNumber)
{
    // The test comes before the cast: 32768 would turn into record -32768.
    if ((0 == parameterNumber) || (INT16_MAX < parameterNumber))
    {
        // Record numbers are 16-bit signed: beyond that no record can hold it.
        throw DSI::CallbackException(orvel_wstring(u"InvalidParamRegistIndex"));
    }
    CriticalSectionLock lock(m_lock);
    if (!m_isRegistrationPermitted)
    {
        throw DSI::BadStateException(orvel_wstring(u"ParamRegistNotPermit"));
    }
    try
    {
        const int16_t number = static_cast<int16_t>(parameterNumber);
        ImplParamDescRecord* existing = GetRecord(number);
        ImplParamDescRecord* record = nullptr;
        // In a first description even a record the application wrote is taken over by the data
        // store. Only a repeated description spares it.
        if (m_isKeepingApplicationRecords && (nullptr != existing) && !existing->IsDescribedByDataStore())
        {
            // The data store still gets somewhere to write, but the application's record is not
            // touched. The vector holds pointers, so its growth does not move scratch records that
            // earlier sources refer to.
            m_scratchRecords.emplace_back(new ImplParamDescRecord(number));
            record = m_scratchRecords.back().Get();
        }
        else
        {
            record = &GetOrCreateRecord(number);
            record->SetDescribedByDataStore(true);
        }
        // The descriptor owns the source; the data store only borrows it until PopulateParameters
        // clears the list.
        m_registrationSources.emplace_back(new ParameterRegistrationSource(*record));
        return m_registrationSources.back().Get();
    }
    catch (const DSI::CallbackException&)
    {
        throw;
    }
    catch (const ErrorException& exception)
    {
        // The data store deals in callback exceptions, so an error raised by descriptor code is
        // converted before it crosses over.
        throw DSI::CallbackException::From(exception);
    }
}

AutoPtr<PushedInputParameterSource> ImplParamDescriptor::CreatePushedInputSource(uint16_t parameterNumber)
{
    // The range is tested before the cast so that a large number cannot wrap. Number 0 finds the
    // empty slot 0 and ends as a missing record.
    ImplParamDescRecord* record =
        (INT16_MAX < parameterNumber) ? nullptr : GetRecord(static_cast<int16_t>(parameterNumber));
    if (nullptr == record)
    {
        throw NoDataException(orvel_wstring(u"DescRecNotFound"));
    }
    return AutoPtr<PushedInputParameterSource>(new PushedInputParameterSource(*record));
}

} // namespace ODBC
} // namespace Orvel
