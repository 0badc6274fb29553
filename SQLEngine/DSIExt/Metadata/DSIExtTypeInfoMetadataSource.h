#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "DSI/Client/DSIMetadataSource.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// The type-information row being reported; a data store's hooks may change
// any field. Reset values in the member initialisers.
struct DSIExtTypeInfoRow
{
    // Back to the values of a fresh row.
    void Reset() { *this = DSIExtTypeInfoRow(); }

    int16_t m_dataType = 1;
    int16_t m_userDataType = 0;
    Support::orvel_wstring m_typeName;
    Support::orvel_wstring m_localTypeName;
    int32_t m_columnSize = 1;
    Support::orvel_wstring m_literalPrefix;
    Support::orvel_wstring m_literalSuffix;
    Support::orvel_wstring m_createParams;
    int16_t m_nullable = 1;
    // 0 is reported as NULL.
    int32_t m_numPrecRadix = 0;
    bool m_caseSensitive = false;
    int16_t m_searchable = 3;
    bool m_unsignedAttribute = false;
    bool m_fixedPrecScale = false;
    // -1 is reported as NULL.
    int16_t m_autoUniqueValue = -1;
    int16_t m_minimumScale = 0;
    int16_t m_maximumScale = 0;
    int16_t m_intervalPrecision = -1;
    bool m_bestMatch = true;
};

// What PrepareType answers.
enum DSIExtTypeInfoAnswer : int32_t
{
    TYPE_INFO_SKIP = 0,   // leave the type out
    TYPE_INFO_REPORT = 1, // report the row, then the next type
    TYPE_INFO_REPEAT = 2, // report the row, then offer the same type again
};

// The source behind SQLGetTypeInfo: one row per standard SQL type, built from
// the type's metadata and fixed per-type values, offered to the data store's
// PrepareType, which drops, renames, adjusts or repeats it; then the data
// store's own user data types.
class DSIExtTypeInfoMetadataSource : public DSI::DSIMetadataSource
{
public:
    // SEARCHABLE and CASE_SENSITIVE of the SQL type's row; a result column
    // of the type answers the same (SQL_DESC_SEARCHABLE, SQL_DESC_CASE_SENSITIVE).
    static int16_t GetSearchable(int16_t sqlType);
    static bool IsCaseSensitive(int16_t sqlType);

    // odbc3 selects the ODBC 3 date-time codes (91 to 93) over 9 to 11.
    DSIExtTypeInfoMetadataSource(const DSI::DSIMetadataRestrictions& restrictions, bool odbc3);

    // Both walks to their ends: later moves answer false.
    void CloseCursor() override;
    // BadColumnException "InvalidColumnNum" for a column the result does not
    // have; true when a text was cut at maxSize.
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    // Only the next row; DSIException "ResultSetTraverseDirNotSupported".
    bool Move(int32_t direction, int64_t offset) override;

    // The standard types in list order.
    const std::vector<int16_t>& GetStandardTypes() const noexcept { return m_standardTypes; }

protected:
    // Fills the row of a user data type; InvalidOperationException in this
    // base.
    virtual void InitializeUserDataType(uint16_t userDataTypeId, DSIExtTypeInfoRow& row);
    // A DSIExtTypeInfoAnswer (any value but 0 and 1 repeats).
    virtual int32_t PrepareType(DSIExtTypeInfoRow& row) = 0;

    // The data store's own types, listed after the standard ones.
    std::vector<uint16_t> m_userDataTypes;

    // The row of a standard type before PrepareType sees it;
    // SEInvalidArgumentException for a type outside the list.
    static void BuildStandardRow(int16_t sqlType, DSIExtTypeInfoRow& row);

private:
    std::vector<int16_t> m_standardTypes;
    size_t m_standardPosition = 0;
    size_t m_userPosition = 0;
    DSIExtTypeInfoRow m_row;
    bool m_isStarted = false;
    bool m_isRepeat = false;
};

} // namespace SQLEngine
} // namespace Orvel
