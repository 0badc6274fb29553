#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "ODBC/AppDescRecord.h"
#include "ODBC/Descriptor.h"
#include "ODBC/DescriptorRecords.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace ODBC {

// Where the data-at-execution scan stands: the 1-based row of the parameter
// set and the record (parameter) number.
struct DataAtExecPosition
{
    int64_t m_row = 0;
    uint16_t m_record = 0;
};

// An application descriptor, used as ARD or APD: one AppDescRecord per bound
// column or parameter, slot i for record i. Record 0 (the bookmark) exists
// only where bookmarks are possible.
class AppDescriptor : public Descriptor
{
public:
    ~AppDescriptor() override;

    void GetField(HandleDiagnostics* diagnostics, int16_t recordNumber, int16_t fieldId, void* value,
                  int32_t bufferLength, int32_t* stringLength, bool lengthsInCharacters) override;
    void SetField(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength) override;
    void SetFieldValue(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength) override;
    bool HasRecord(int16_t recordNumber) override;
    // Unbinds: the record goes; COUNT falls to the highest bound record
    // when the highest one went. A missing record is ignored.
    void DropRecord(int16_t recordNumber) override;
    void CopyFrom(Descriptor& source) override;
    void GetRecord(HandleDiagnostics* diagnostics, int16_t recordNumber, SQLWCHAR* name, int16_t bufferLength,
                   int16_t* stringLength, int16_t* type, int16_t* subType, SQLLEN* length, int16_t* precision,
                   int16_t* scale, int16_t* nullable) override;
    void SetRecord(int16_t recordNumber, int16_t type, int16_t subType, SQLLEN length, int16_t precision,
                   int16_t scale, void* data, SQLLEN* stringLength, SQLLEN* indicator) override;
    void CheckFieldWritable(int16_t fieldId) override;
    bool IsHeaderField(int16_t fieldId) override;

    // ---- For binding, execution and fetching (callers hold the lock) ----
    // The record, or null when the slot is empty or outside the vector.
    AppDescRecord* GetRecord(int16_t recordNumber);
    // The record, the default record for an empty slot inside the vector,
    // else NoDataException "InvalidDescIndex".
    AppDescRecord& GetRecordOrDefault(int16_t recordNumber);
    // The record, made when missing; growing the vector sets COUNT.
    AppDescRecord& GetOrCreateRecord(int16_t recordNumber);
    bool IsBookmarkCapable() const { return m_isBookmarkCapable; }

    // Succeeds when count is 0, or COUNT >= count and records 1..count all
    // exist; else ErrorException "DescRecNotSeq" (07002).
    void CheckRecordsSequential(uint16_t count);
    // The next parameter whose length/indicator asks for data at execution,
    // row by row (APD). False when none is left.
    bool FindNextDataAtExecParameter(bool restart, DataAtExecPosition& position);

    // *SQL_DESC_BIND_OFFSET_PTR as captured before a pass (0 without one).
    int64_t GetBindOffsetValue() const { return m_bindOffsetValue; }
    // Reads *SQL_DESC_BIND_OFFSET_PTR now and keeps it (every fetch does).
    void CaptureBindOffsetValue()
    {
        m_bindOffsetValue = 0;
        if (nullptr != m_header.m_bindOffsetPtr)
        {
            // The application's SQLLEN need not be aligned.
            int64_t offset = 0;
            std::memcpy(&offset, m_header.m_bindOffsetPtr, sizeof(offset));
            m_bindOffsetValue = offset;
        }
    }
    void SetBindOffsetValue(int64_t value) { m_bindOffsetValue = value; }

    // Set whenever a data pointer is written or a record dropped; the
    // cursor takes it before a fetch to rebuild its bindings, the statement
    // sets it when its current ARD changes.
    bool AreBindingsChanged() const { return m_areBindingsChanged; }
    void SetBindingsChanged(bool areChanged) { m_areBindingsChanged = areChanged; }
    // The flag as it was; it is then clear.
    bool TakeBindingsChanged();

    const DescriptorHeader& GetHeader() const { return m_header; }

protected:
    AppDescriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics,
                  bool isBookmarkCapable, int16_t allocType);

private:
    // 07009 "BookmarkColumnNotSupported" for record 0 without bookmarks.
    void CheckBookmarkRecord(int16_t recordNumber);

    DescriptorRecords<AppDescRecord> m_records;
    AppDescRecord m_defaultRecord;
    bool m_isBookmarkCapable;
    int64_t m_bindOffsetValue = 0;
    bool m_areBindingsChanged = true;
};

} // namespace ODBC
} // namespace Orvel
