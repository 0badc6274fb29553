#pragma once

#include <cstdint>

#include <sql.h>

#include "ODBC/DescRecord.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

namespace Orvel {
namespace ODBC {

// One record of an application descriptor (ARD or APD): an application
// buffer with its C type. The sizes live in the C-data wrapper's metadata,
// the wrapper comes from and returns to the process-wide pool.
class AppDescRecord : public DescRecord
{
public:
    AppDescRecord();
    ~AppDescRecord() override;

    bool IsValidVerboseType(int16_t type) const override;
    // Unbinds the record and puts the type's default sizes back.
    void SetConciseType(int16_t conciseType) override;
    void GetField(HandleDiagnostics* diagnostics, int16_t fieldId, void* value, int32_t bufferLength,
                  int32_t* stringLength, bool lengthsInCharacters) override;
    void SetField(int16_t fieldId, void* value, int32_t bufferLength) override;

    // Whether the record holds the field (the custom-field path aside).
    static bool IsRecordField(int16_t fieldId);

    Support::CDataWrapper& GetDataWrapper() { return *m_dataWrapper; }
    int16_t GetConciseType() const { return m_dataWrapper->Metadata->m_cType; }
    void* GetDataPtr() const { return m_dataWrapper->Data; }
    SQLLEN* GetIndicatorPtr() const { return m_indicatorPtr; }
    SQLLEN* GetOctetLengthPtr() const { return m_octetLengthPtr; }
    int64_t GetOctetLength() const { return m_dataWrapper->Metadata->m_octetLength; }
    // Byte offset of the current row's length/indicator element.
    int64_t GetCurrentElementOffset() const { return m_currentElementOffset; }
    void SetCurrentElementOffset(int64_t offset) { m_currentElementOffset = offset; }

protected:
    bool IsAcceptedConciseType(int16_t conciseType) const override;
    bool IsCustomType(int16_t code) const override;

private:
    Support::AutoPtr<Support::CDataWrapper> m_dataWrapper;
    SQLLEN* m_indicatorPtr = nullptr;
    SQLLEN* m_octetLengthPtr = nullptr;
    int64_t m_currentElementOffset = 0;
};

} // namespace ODBC
} // namespace Orvel
