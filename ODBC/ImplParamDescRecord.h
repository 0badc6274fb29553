#pragma once

#include <cstdint>

#include "ODBC/DescRecord.h"
#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace ODBC {

// One record of the implementation parameter descriptor: a parameter's SQL
// type and sizes (in its own SQL type description), direction, nullability,
// name. Every write marks the record changed, so that the data store can
// tell a re-described parameter from the one it saw before.
class ImplParamDescRecord : public DescRecord
{
public:
    // Type SQL_UNKNOWN_TYPE, input, nullable, unnamed.
    explicit ImplParamDescRecord(int16_t recordNumber);
    ~ImplParamDescRecord() override;

    bool IsValidVerboseType(int16_t type) const override;
    // A change of type re-initialises the description, keeping the sizes
    // that apply; the same type again changes nothing.
    void SetConciseType(int16_t conciseType) override;
    void GetField(HandleDiagnostics* diagnostics, int16_t fieldId, void* value, int32_t bufferLength,
                  int32_t* stringLength, bool lengthsInCharacters) override;
    void SetField(int16_t fieldId, void* value, int32_t bufferLength) override;

    // Whether the record can be read for the field.
    static bool IsReadableField(int16_t fieldId);
    // Whether the record can be written for the field, internally.
    static bool IsWritableField(int16_t fieldId);

    Support::SqlTypeMetadata& GetMetadata() { return *m_metadata; }
    int16_t GetRecordNumber() const { return m_recordNumber; }
    int16_t GetParameterType() const { return m_parameterType; }
    int16_t GetNullable() const { return m_nullable; }
    int32_t GetCaseSensitive() const { return m_caseSensitive; }
    int16_t GetUnnamed() const { return m_unnamed; }
    const Support::orvel_wstring& GetName() const { return m_name; }
    void SetName(const Support::orvel_wstring& name) { m_name = name; }
    // The column the statement gives the parameter's value to; empty when it
    // names none. The application never sees it.
    const Support::orvel_wstring& GetColumnName() const { return m_columnName; }
    void SetColumnName(const Support::orvel_wstring& name) { m_columnName = name; }
    bool IsChanged() const { return m_isChanged; }
    // The changed flag as it was; the record is then unchanged.
    bool TakeChangedFlag();

    // What SQLDescribeParam shows of the record and an application may set
    // instead: the SQL type and its sizes (character and binary types are
    // sized by their length alone), the direction and nullability.
    struct Description
    {
        int16_t m_sqlType;
        int64_t m_length;
        int16_t m_precision;
        int16_t m_scale;
        int16_t m_parameterType;
        int16_t m_nullable;

        bool operator==(const Description& other) const;
    };
    Description GetDescription() const;
    // Whether the record holds the data store's description: set when the
    // data store describes it, cleared when the application changes the
    // description (binding exactly as described keeps it the data store's).
    // Either way the values lose a precision or scale of their own until the
    // data store gives it (ParameterSource::SetPrecisionOfValue,
    // SetScaleOfValue): an application's DECIMAL(p,s) has its own scale.
    // Whether the data store described the parameter as one whose value is
    // not written as it is (computed with, compared, handed back); kept
    // through the application's writes, so that a DECIMAL(p,s) it declares
    // there keeps every digit of the value.
    bool KeepsDeclaredDigits() const { return m_keepsDeclaredDigits; }
    void SetKeepsDeclaredDigits(bool isKept) { m_keepsDeclaredDigits = isKept; }
    bool IsDescribedByDataStore() const { return m_isDescribedByDataStore; }
    void SetDescribedByDataStore(bool isDescribed)
    {
        m_isDescribedByDataStore = isDescribed;
        m_metadata->m_isPrecisionOfValue = false;
        m_metadata->m_isScaleOfValue = false;
    }

protected:
    bool IsAcceptedConciseType(int16_t conciseType) const override;
    bool IsCustomType(int16_t code) const override;

private:
    Support::AutoPtr<Support::SqlTypeMetadata> m_metadata;
    int16_t m_parameterType;
    int16_t m_nullable;
    int32_t m_caseSensitive = 0;
    Support::orvel_wstring m_name;
    Support::orvel_wstring m_columnName;
    int16_t m_unnamed;
    int16_t m_recordNumber;
    bool m_isChanged = true;
    bool m_isDescribedByDataStore = false;
    bool m_keepsDeclaredDigits = false;
};

} // namespace ODBC
} // namespace Orvel
