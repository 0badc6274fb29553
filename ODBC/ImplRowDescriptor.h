#pragma once

#include <functional>

#include "ODBC/Descriptor.h"

namespace Orvel {
namespace DSI {
class IColumn;
class IColumns;
} // namespace DSI

namespace ODBC {

// The implementation row descriptor (IRD): a read-only view of the columns
// of the statement's current result, every record field computed on demand.
// Its operations take the statement's lock (the owner's lock handed in),
// because they read what the statement's result holds; the public methods
// take it before the descriptor's own lock.
//
// The statement binds it to a result with SetResultColumns once the owner of
// that result is installed, and calls Reset before the result is released
// or replaced: the descriptor never keeps columns that are gone.
class ImplRowDescriptor : public Descriptor
{
public:
    // statementLock: the owning statement's lock. isBookmarksOn: whether the
    // statement's SQL_ATTR_USE_BOOKMARKS is on (record 0 reads report
    // differently).
    ImplRowDescriptor(uintptr_t handle, Connection& connection, HandleDiagnostics& parentDiagnostics,
                      Support::CriticalSection& statementLock, std::function<bool()> isBookmarksOn);
    ~ImplRowDescriptor() override;

    // Describes the given columns (null: a result without columns); COUNT is
    // their number and the descriptor is populated. Not owned.
    void SetResultColumns(DSI::IColumns* columns);
    // No columns, COUNT 0, not populated: the state before any prepare.
    void Reset();
    bool IsPopulated();
    DSI::IColumns* GetColumns();
    // The column of a record number 1..COUNT; else NoDataException "DescRecNotFound".
    DSI::IColumn* GetColumnForRecord(int16_t recordNumber);
    // Read with the statement's lock held.
    const DescriptorHeader& GetHeader() const { return m_header; }

    void GetField(HandleDiagnostics* diagnostics, int16_t recordNumber, int16_t fieldId, void* value,
                  int32_t bufferLength, int32_t* stringLength, bool lengthsInCharacters) override;
    // Header fields only; others throw "DescFieldNotSupported".
    void SetFieldValue(int16_t recordNumber, int16_t fieldId, void* value, int32_t bufferLength) override;
    bool HasRecord(int16_t recordNumber) override;
    // Refused: HY016 "CannotModImpRowDesc".
    void CopyFrom(Descriptor& source) override;
    void GetRecord(HandleDiagnostics* diagnostics, int16_t recordNumber, SQLWCHAR* name, int16_t bufferLength,
                   int16_t* stringLength, int16_t* type, int16_t* subType, SQLLEN* length, int16_t* precision,
                   int16_t* scale, int16_t* nullable) override;
    // Refused: HY016 "CannotModImpRowDesc".
    void SetRecord(int16_t recordNumber, int16_t type, int16_t subType, SQLLEN length, int16_t precision,
                   int16_t scale, void* data, SQLLEN* stringLength, SQLLEN* indicator) override;
    void CheckFieldWritable(int16_t fieldId) override;
    bool IsHeaderField(int16_t fieldId) override;

    // Whether the descriptor answers the record field.
    static bool IsReadableField(int16_t fieldId);

protected:
    Support::CriticalSection* GetOuterLock() override { return &m_statementLock; }

private:
    // One record field of a column.
    void ComputeImplRowField(HandleDiagnostics* diagnostics, DSI::IColumn& column, int16_t fieldId,
                             void* value, int32_t bufferLength, int32_t* stringLength,
                             bool lengthsInCharacters);

    DSI::IColumns* m_columns = nullptr;
    bool m_isPopulated = false;
    Support::CriticalSection& m_statementLock;
    std::function<bool()> m_isBookmarksOn;
};

} // namespace ODBC
} // namespace Orvel
