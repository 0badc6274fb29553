/*
 * Reads, writes and copies the fields of a descriptor for application buffers, and finds
 * parameters whose data is supplied at execution. A field id is sorted into header, record or
 * custom C type field, which decides whether the header, an AppDescRecord or the type's metadata
 * handles it. Writing a record field creates a missing record, while reading one from an empty
 * slot uses a shared default record. SetRecord and CopyFrom call SetFieldValue while holding
 * m_lock, which it takes again, so the lock must be re-entrant. The data-at-execution scan takes
 * no lock and relies on its caller for that.
 */
#include "ODBC/AppDescriptor.h"

#include <cstring>

#include <sqlext.h>

#include "ODBC/Attributes.h"
#include "ODBC/DescriptorFieldInfo.h"
#include "ODBC/NoDataException.h"
#include "Support/CriticalSectionLock.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

// Whether an error means that the source descriptor lacks the field.
bool IsFieldMissing(const ErrorException& exception)
{
    // HY091 is ODBC's state for an invalid descriptor field identifier. CopyFrom tolerates this
    // one state and rethrows the others.
    return DIAG_HY091 == exception.GetDiagState();
}

// base + index * stride, refusing what does not fit 64 bits.
int64_t ElementOffset(int64_t base, int64_t index, int64_t stride, int16_t fieldId)
{
    // With base 16, index 2 and stride 8 the product is 16 and the sum 32. Both steps are checked,
    // since either can overflow with values the application chose.
    int64_t product = 0;
    int64_t sum = 0;
    if (__builtin_mul_overflow(index, stride, &product) || __builtin_add_overflow(base, product, &sum))
    {
        DescriptorFieldInfo::RaiseValueOutOfRange(fieldId, static_cast<int64_t>(stride));
    }
    return sum;
}

} // namespace

AppDescriptor::AppDescriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics,
                             bool isBookmarkCapable, int16_t allocType)
    : Descriptor(handle, connection, parentDiagnostics, allocType), m_isBookmarkCapable(isBookmarkCapable)
{
    if (m_isBookmarkCapable)
    {
        // Record 0 is made up front, so a bookmark-capable descriptor has it before anything is
        // bound.
        GetOrCreateRecord(0);
    }
}

AppDescriptor::~AppDescriptor() {}

bool AppDescriptor::IsHeaderField(int16_t fieldId)
{
    // SQL_DESC_ROWS_PROCESSED_PTR is absent because ODBC gives it to implementation descriptors.
    // CopyFrom puts the same question to its source to learn which binding fields it can read
    // there.
    switch (fieldId)
    {
    case SQL_DESC_ALLOC_TYPE:
    case SQL_DESC_ARRAY_SIZE:
    case SQL_DESC_ARRAY_STATUS_PTR:
    case SQL_DESC_BIND_OFFSET_PTR:
    case SQL_DESC_BIND_TYPE:
    case SQL_DESC_COUNT:
        return true;
    default:
        return false;
    }
}

void AppDescriptor::CheckFieldWritable(int16_t fieldId)
{
    // SetField asks this before it stores anything. SetFieldValue does not ask, so internal
    // callers have to keep to writable fields themselves.
    if ((SQL_DESC_ALLOC_TYPE == fieldId) || (SQL_DESC_NUM_PREC_RADIX == fieldId))
    {
        throw ErrorException(DIAG_HY091, COMPONENT_ID_ODBC, orvel_wstring(u"ReadOnlyDescField"));
    }
}

void AppDescriptor::CheckBookmarkRecord(int16_t recordNumber)
{
    if ((0 == recordNumber) && !m_isBookmarkCapable)
    {
        throw ErrorException(DIAG_07009, COMPONENT_ID_ODBC, orvel_wstring(u"BookmarkColumnNotSupported"));
    }
}

AppDescRecord* AppDescriptor::GetRecord(int16_t recordNumber)
{
    return m_records.Get(recordNumber);
}

AppDescRecord& AppDescriptor::GetRecordOrDefault(int16_t recordNumber)
{
    // The default record stands in for every empty slot, so the returned reference is for reading:
    // a write through it would change what all the other empty slots report.
    return m_records.GetOrDefault(recordNumber, m_defaultRecord, u"InvalidDescIndex");
}

AppDescRecord& AppDescriptor::GetOrCreateRecord(int16_t recordNumber)
{
    return m_records.GetOrCreate(recordNumber, m_header.m_count, [] { return new AppDescRecord(); });
}

void AppDescriptor::GetField(HandleDiagnostics* diagnostics, int16_t recordNumber, int16_t fieldId,
                             void* value, int32_t bufferLength, int32_t* stringLength,
                             bool lengthsInCharacters)
{
    CriticalSectionLock lock(m_lock);
    // Header fields belong to the whole descriptor, so recordNumber is ignored and not even
    // checked for them.
    if (IsHeaderField(fieldId))
    {
        ReadHeaderField(fieldId, value, stringLength);
        return;
    }
    if (AppDescRecord::IsRecordField(fieldId))
    {
        CheckBookmarkRecord(recordNumber);
        GetRecordOrDefault(recordNumber)
            .GetField(diagnostics, fieldId, value, bufferLength, stringLength, lengthsInCharacters);
        return;
    }
    // A field of a custom C type, answered by the type's description.
    AppDescRecord* record = GetRecord(recordNumber);
    SqlCDataTypeUtilities* cTypes = SqlCDataTypeUtilities::GetInstance();
    // Custom fields have no default to fall back on: the record must exist and its current C type
    // must know the field. The code below dereferences record, so it depends on RaiseInvalidField
    // not returning.
    if ((nullptr == record) || !cTypes->IsCustomCType(record->GetConciseType()) ||
        !cTypes->IsCustomCTypeField(record->GetConciseType(), fieldId))
    {
        DescriptorFieldInfo::RaiseInvalidField();
    }
    const AttributeData* data = record->GetDataWrapper().Metadata->GetField(fieldId);
    Attributes::WriteAttributeValue(diagnostics, data, bufferLength, value, stringLength);
}

void AppDescriptor::SetField(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength)
{
    CheckFieldWritable(fieldId);
    // Standard fields take the base class route, before the lock is taken here. What remains are
    // custom type fields, which do not create a record: the application must have set the custom
    // concise type first.
    if (IsHeaderField(fieldId) || AppDescRecord::IsRecordField(fieldId))
    {
        Descriptor::SetField(recordNumber, fieldId, value, bufferLength);
        return;
    }
    CriticalSectionLock lock(m_lock);
    AppDescRecord* record = GetRecord(recordNumber);
    SqlCDataTypeUtilities* cTypes = SqlCDataTypeUtilities::GetInstance();
    if ((nullptr == record) || !cTypes->IsCustomCType(record->GetConciseType()) ||
        !cTypes->IsCustomCTypeField(record->GetConciseType(), fieldId))
    {
        DescriptorFieldInfo::RaiseInvalidField();
    }
    // The same field id may mean different things for different custom types, so the kind is
    // looked up by type and field together before the raw value is converted.
    const int32_t kind = cTypes->GetCustomCTypeFieldKind(record->GetConciseType(), fieldId);
    record->GetDataWrapper().Metadata->SetField(
        fieldId, Attributes::MakeAttributeValue(reinterpret_cast<uintptr_t>(value), kind, bufferLength));
}

void AppDescriptor::SetFieldValue(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength)
{
    CriticalSectionLock lock(m_lock);
    if (IsHeaderField(fieldId))
    {
        // The new COUNT has to be in the header before Resize reads it. Lowering COUNT this way is
        // also how CopyFrom empties the records.
        WriteHeaderField(fieldId, value);
        if (SQL_DESC_COUNT == fieldId)
        {
            m_records.Resize(m_header.m_count);
        }
        return;
    }
    if (!AppDescRecord::IsRecordField(fieldId))
    {
        DescriptorFieldInfo::RaiseInvalidField();
    }
    if ((0 == recordNumber) && !m_isBookmarkCapable)
    {
        return; // no bookmark record to write
    }
    // A null data pointer counts as a change too, since unbinding also alters what a fetch must
    // fill. The flag goes up before the write, so a write that throws still leads to a rebuild.
    if (SQL_DESC_DATA_PTR == fieldId)
    {
        m_areBindingsChanged = true;
    }
    // Writing any record field makes the record when it is missing, which can raise COUNT.
    GetOrCreateRecord(recordNumber).SetField(fieldId, value, bufferLength);
}

bool AppDescriptor::HasRecord(int16_t recordNumber)
{
    CriticalSectionLock lock(m_lock);
    return nullptr != GetRecord(recordNumber);
}

void AppDescriptor::DropRecord(int16_t recordNumber)
{
    CriticalSectionLock lock(m_lock);
    // The flag is raised only when Drop reports a removal, so dropping a missing record forces no
    // rebuild of the bindings.
    if (m_records.Drop(recordNumber, m_header.m_count))
    {
        m_areBindingsChanged = true;
    }
}

void AppDescriptor::GetRecord(HandleDiagnostics* diagnostics, int16_t recordNumber, SQLWCHAR*, int16_t,
                              int16_t*, int16_t* type, int16_t* subType, SQLLEN* length, int16_t* precision,
                              int16_t* scale, int16_t*)
{
    CriticalSectionLock lock(m_lock);
    CheckBookmarkRecord(recordNumber);
    AppDescRecord& record = GetRecordOrDefault(recordNumber);
    // The table erases the output types, so each pointer must have the width GetField writes for
    // its field: SQLLEN for the octet length, 16 bits for the others. Outputs passed as null are
    // skipped, and the unnamed name and nullable outputs are left untouched.
    const struct
    {
        void* m_output;
        int16_t m_fieldId;
    } outputs[] = {{type, SQL_DESC_TYPE},
                   {subType, SQL_DESC_DATETIME_INTERVAL_CODE},
                   {length, SQL_DESC_OCTET_LENGTH},
                   {precision, SQL_DESC_PRECISION},
                   {scale, SQL_DESC_SCALE}};
    for (const auto& output : outputs)
    {
        if (nullptr != output.m_output)
        {
            record.GetField(diagnostics, output.m_fieldId, output.m_output, 0, nullptr, false);
        }
    }
}

void AppDescriptor::SetRecord(int16_t recordNumber, int16_t type, int16_t subType, SQLLEN length,
                              int16_t precision, int16_t scale, void* data, SQLLEN* stringLength,
                              SQLLEN* indicator)
{
    CriticalSectionLock lock(m_lock);
    // Without this check SetFieldValue would silently ignore record 0 on a descriptor without
    // bookmarks, and the caller would see success.
    CheckBookmarkRecord(recordNumber);
    GetOrCreateRecord(recordNumber);
    // The type is written first because setting a concise type unbinds the record and restores
    // default sizes, which would wipe a length or pointer written earlier. For datetime and
    // interval types the verbose type alone is ambiguous, so type and subcode are merged into one
    // concise type.
    if (SQL_DATETIME == type)
    {
        int16_t concise = DescRecord::DatetimeSubcodeToConciseType(subType);
        SetFieldValue(recordNumber, SQL_DESC_CONCISE_TYPE, &concise, SQL_IS_SMALLINT);
    }
    else if (SQL_INTERVAL == type)
    {
        int16_t concise = DescRecord::IntervalSubcodeToConciseType(subType);
        SetFieldValue(recordNumber, SQL_DESC_CONCISE_TYPE, &concise, SQL_IS_SMALLINT);
    }
    else
    {
        SetFieldValue(recordNumber, SQL_DESC_TYPE, &type, SQL_IS_SMALLINT);
    }
    int64_t octetLength = length;
    // Numbers are passed to SetFieldValue by address, pointer fields as the pointer itself. The
    // data pointer comes last, so the record is bound only after its type, sizes and length
    // pointers are in place.
    SetFieldValue(recordNumber, SQL_DESC_OCTET_LENGTH, &octetLength, SQL_IS_INTEGER);
    SetFieldValue(recordNumber, SQL_DESC_PRECISION, &precision, SQL_IS_SMALLINT);
    SetFieldValue(recordNumber, SQL_DESC_SCALE, &scale, SQL_IS_SMALLINT);
    SetFieldValue(recordNumber, SQL_DESC_OCTET_LENGTH_PTR, stringLength, SQL_IS_POINTER);
    SetFieldValue(recordNumber, SQL_DESC_INDICATOR_PTR, indicator, SQL_IS_POINTER);
    SetFieldValue(recordNumber, SQL_DESC_DATA_PTR, data, SQL_IS_POINTER);
}

void AppDescriptor::CopyFrom(Descriptor& source)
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

    // An implementation descriptor has none of these: the target keeps its own.
    const int16_t bindFields[] = {SQL_DESC_ARRAY_SIZE, SQL_DESC_BIND_OFFSET_PTR, SQL_DESC_BIND_TYPE};
    // The three fields are taken as a group: a source lacking the first is assumed to lack the
    // others, so the loop stops.
    for (int16_t fieldId : bindFields)
    {
        if (!source.IsHeaderField(fieldId))
        {
            break;
        }
        // Starts at zero because the source may write fewer than eight bytes, and the rest must
        // not hold leftovers.
        uint64_t field = 0;
        source.GetHeaderFieldInternal(fieldId, &field, nullptr);
        WriteHeaderField(fieldId,
                         (SQL_DESC_BIND_OFFSET_PTR == fieldId) ? reinterpret_cast<void*>(field) : &field);
    }

    // COUNT goes to 0 first so that old records do not survive in the source's gaps. If the source
    // has records 1 and 3, COUNT becomes 3 and slot 2 must be empty, not the target's former
    // record 2.
    int16_t none = 0;
    SetFieldValue(0, SQL_DESC_COUNT, &none, SQL_IS_SMALLINT);
    SetFieldValue(0, SQL_DESC_COUNT, &count, SQL_IS_SMALLINT);
    for (int16_t number = m_isBookmarkCapable ? 0 : 1; (0 <= number) && (number <= count); ++number)
    {
        if (!source.HasRecord(number))
        {
            continue;
        }
        // Types precede pointers here as in SetRecord, because setting a concise type unbinds the
        // record.
        CopyRecordTypeFields(source, number, number);
        GetOrCreateRecord(number);
        try
        {
            const int16_t pointerFields[] = {SQL_DESC_INDICATOR_PTR, SQL_DESC_OCTET_LENGTH_PTR,
                                             SQL_DESC_DATA_PTR};
            for (int16_t fieldId : pointerFields)
            {
                void* pointer = nullptr;
                source.GetRecordFieldInternal(number, fieldId, &pointer);
                SetFieldValue(number, fieldId, pointer, SQL_IS_POINTER);
            }
        }
        catch (const ErrorException& exception)
        {
            // A source without these pointer fields ends the pointer copy for this record, which
            // keeps the type fields already copied. Any other error leaves the target partly
            // copied.
            if (!IsFieldMissing(exception))
            {
                throw;
            }
        }
        // At COUNT 32767 another increment would leave the int16_t range, so the loop ends here.
        if (INT16_MAX == number)
        {
            break;
        }
    }
}

void AppDescriptor::CheckRecordsSequential(uint16_t count)
{
    m_records.CheckSequential(count, m_header.m_count);
}

bool AppDescriptor::FindNextDataAtExecParameter(bool restart, DataAtExecPosition& position)
{
    const uint16_t count = static_cast<uint16_t>(m_header.m_count);
    int64_t row = 1;
    uint16_t record = 1;
    // Resumes just after the last hit. With COUNT 3, row 2 record 3 moves on to row 3 record 1,
    // while row 2 record 1 continues at row 2 record 2.
    if (!restart)
    {
        row = position.m_row;
        record = static_cast<uint16_t>(position.m_record + 1);
        if (position.m_record >= count)
        {
            ++row;
            record = 1;
        }
    }
    const uint64_t arraySize = m_header.m_arraySize;
    const uint16_t* operations = static_cast<const uint16_t*>(m_header.m_arrayStatusPtr);
    // Resetting record matters because a resumed record number applies to the first row only. A
    // row below 1, as in a fresh position used without restart, ends the scan at once and keeps
    // row - 1 from going negative.
    for (; (1 <= row) && (static_cast<uint64_t>(row) <= arraySize); ++row, record = 1)
    {
        if (nullptr != operations)
        {
            uint16_t operation = 0;
            std::memcpy(&operation, operations + (row - 1), sizeof(operation));
            if (SQL_PARAM_IGNORE == operation)
            {
                continue;
            }
        }
        for (uint16_t number = record; number <= count; ++number)
        {
            AppDescRecord* found = m_records.Get(static_cast<int16_t>(number));
            if (nullptr == found)
            {
                continue;
            }
            AppDescRecord& parameter = *found;
            int64_t lengthOffset = 0;
            int64_t dataOffset = 0;
            // A nonzero bind type is the size of one row structure, so data and length move by the
            // same stride. Zero means column-wise arrays: for row 3, bind offset 0, an 8-byte
            // SQLLEN and an effective octet length of 20, the length lies at 16 and the data at
            // 40. The bind offset must have been captured before the scan.
            if (0 != m_header.m_bindType)
            {
                const int64_t stride = static_cast<int64_t>(m_header.m_bindType);
                if (0 > stride)
                {
                    DescriptorFieldInfo::RaiseValueOutOfRange(SQL_DESC_BIND_TYPE, m_header.m_bindType);
                }
                lengthOffset = ElementOffset(m_bindOffsetValue, row - 1, stride, SQL_DESC_BIND_TYPE);
                dataOffset = lengthOffset;
            }
            else
            {
                lengthOffset =
                    ElementOffset(m_bindOffsetValue, row - 1, sizeof(SQLLEN), SQL_DESC_BIND_OFFSET_PTR);
                dataOffset = ElementOffset(m_bindOffsetValue, row - 1,
                                           parameter.GetDataWrapper().Metadata->GetEffectiveOctetLength(),
                                           SQL_DESC_OCTET_LENGTH);
            }
            // Stored before the tests below, so when the scan returns, the reported parameter
            // already points at its row's elements.
            parameter.SetCurrentElementOffset(lengthOffset);
            parameter.GetDataWrapper().DataOffset = dataOffset;
            if (nullptr != parameter.GetIndicatorPtr())
            {
                SQLLEN indicator = 0;
                std::memcpy(&indicator,
                            reinterpret_cast<const char*>(parameter.GetIndicatorPtr()) + lengthOffset,
                            sizeof(indicator));
                // A null value has no data to send, so the indicator is tested before the length.
                if (SQL_NULL_DATA == indicator)
                {
                    continue;
                }
            }
            if (nullptr != parameter.GetOctetLengthPtr())
            {
                SQLLEN length = 0;
                std::memcpy(&length,
                            reinterpret_cast<const char*>(parameter.GetOctetLengthPtr()) + lengthOffset,
                            sizeof(length));
                // ODBC encodes a data-at-execution length n as -100 - n, so 50 arrives as -150 and
                // passes the second test. SQL_DATA_AT_EXEC is -2 and needs its own test.
                if ((SQL_DATA_AT_EXEC == length) || (SQL_LEN_DATA_AT_EXEC_OFFSET >= length))
                {
                    position.m_row = row;
                    position.m_record = number;
                    return true;
                }
            }
        }
    }
    return false;
}

bool AppDescriptor::TakeBindingsChanged()
{
    // Reading and clearing are two steps without a lock here. The caller must hold it, or a change
    // made in between would be lost.
    const bool wereChanged = m_areBindingsChanged;
    m_areBindingsChanged = false;
    return wereChanged;
}

} // namespace ODBC
} // namespace Orvel
