#pragma once

#include "DSI/IParameterSource.h"

namespace Orvel {
namespace ODBC {

class ImplParamDescRecord;

// What the three parameter sources share: the description of one IPD record
// read (and, where the source allows, written) on the data store's behalf.
// Writes are allowed only while the data store describes the statement;
// the value operations are each kind's own.
class ParameterSource : public DSI::IParameterSource
{
public:
    ~ParameterSource() override;

    uint32_t GetColumnSize() override;
    uint32_t GetLength() override;
    const Support::orvel_wstring& GetName() override;
    int32_t GetNumPrecRadix() override;
    int GetParameterType() override;
    uint16_t GetPrecision() override;
    uint16_t GetScale() override;
    uint32_t GetEncoding() override;
    int16_t GetSqlType() override;
    int GetNullable() override;
    bool IsUnsigned() override;
    uint16_t GetParameterNumber() override;
    bool IsCaseSensitive() override;
    bool IsUnnamed() override;
    void SetCaseSensitive(bool isCaseSensitive) override;
    void SetColumnSize(int32_t columnSize) override;
    void SetLength(uint32_t length) override;
    void SetName(const Support::orvel_wstring& name) override;
    void SetColumnName(const Support::orvel_wstring& name) override;
    void SetPrecisionOfValue(bool isPrecisionOfValue) override;
    void SetKeepsDeclaredDigits(bool isKept) override;
    void SetScaleOfValue(bool isScaleOfValue) override;
    void SetParameterType(int parameterType) override;
    void SetPrecision(int16_t precision) override;
    void SetScale(int16_t scale) override;
    void SetEncoding(int32_t encoding) override;
    void SetNullable(int nullable) override;
    void SetSqlType(int16_t sqlType) override;
    void SetUnnamed(bool isUnnamed) override;
    int64_t GetOctetLength() override;
    bool IsMetadataChanged() override { return m_isMetadataChanged; }
    void SetUnsigned(bool isUnsigned) override;

    ImplParamDescRecord& GetRecord() { return m_record; }

protected:
    // Takes the record's changed flag when takeChangedFlag (the flag is then
    // clear in the record), else only reads it.
    ParameterSource(ImplParamDescRecord& record, bool takeChangedFlag);

    // Throws when the source may not write the description.
    virtual void CheckWritable() = 0;

private:
    // A record write whose ErrorException leaves as a CallbackException.
    void WriteRecordField(int16_t fieldId, int32_t value);

    ImplParamDescRecord& m_record;
    bool m_isMetadataChanged;
};

} // namespace ODBC
} // namespace Orvel
