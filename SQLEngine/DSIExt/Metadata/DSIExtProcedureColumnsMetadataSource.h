#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "SQLEngine/DSIExt/Metadata/DSIExtPartiallyFilteredMetadataSource.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
} // namespace Support

namespace DSI {
class IColumn;
class IColumns;
class IResult;
class IResults;
} // namespace DSI

namespace SQLEngine {

class DSIExtProcedure;
class DSIExtProcedureParameter;
class DSIExtSqlDataEngine;

// SQLProcedureColumns over the data store's metadata helper: for each
// procedure that passes the restrictions and filters and opens, its
// parameters in list order, then the columns of each of its result sets.
// TYPE_NAME is the data store's own name of the type (its type information),
// else the generic SQL type name.
class DSIExtProcedureColumnsMetadataSource : public DSIExtPartiallyFilteredMetadataSource
{
public:
    // Reads the data store's type information for the type names; its errors
    // propagate. SEInvalidArgumentException without a metadata helper or
    // data engine.
    DSIExtProcedureColumnsMetadataSource(const DSI::DSIMetadataRestrictions& restrictions,
                                         Support::AutoPtr<DSIExtMetadataHelper> metadataHelper,
                                         DSIExtSqlDataEngine* dataEngine);
    ~DSIExtProcedureColumnsMetadataSource() override;

    // Releases the current procedure.
    void CloseCursor() override;
    bool GetMetadata(DSI::DSIMetadataColumnTag columnTag, Support::SqlData* data, int64_t offset,
                     int64_t maxSize) override;
    bool Move(int32_t direction, int64_t offset) override;

private:
    // The next procedure that opens, with its walk reset; false at the end.
    bool MoveToNextOpenProcedure();
    bool MoveToNextParameter();
    bool MoveToNextResultColumn();

    const DSIExtProcedureParameter& GetParameter() const;
    DSI::IColumn* GetResultColumn() const;
    bool IsReturnValueRow() const;
    // The nullability of the row: 0 no NULLs, 1 nullable, 2 unknown.
    int32_t GetNullable() const;
    bool WriteTypeName(int16_t sqlType, Support::SqlData* data, int64_t offset, int64_t maxSize) const;

    DSIExtSqlDataEngine* m_dataEngine;
    std::map<int16_t, Support::orvel_wstring> m_typeNames;
    Support::SharedPtr<DSIExtProcedure> m_procedure;
    size_t m_parameterIndex = 0;
    // The current parameter's type.
    Support::AutoPtr<Support::SqlTypeMetadata> m_parameterMetadata;
    DSI::IResult* m_result = nullptr;
    DSI::IColumns* m_columns = nullptr;
    uint16_t m_columnIndex = 0;
    bool m_isStarted = false;
    bool m_isOnParameter = true;
    bool m_isFirstReturnValue = false;
    bool m_isParametersInProgress = false;
    bool m_isResultsInProgress = false;
};

} // namespace SQLEngine
} // namespace Orvel
