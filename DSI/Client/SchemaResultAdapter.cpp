/*
 * Picks the OLE DB adapter for a catalog table and puts it around the result, or hands the result
 * back untouched for other clients and tables. An adapter is created empty and becomes usable only
 * once AttachResult has given it the result. The column builder here supplies adapters with the
 * descriptions of the columns they redefine.
 */
#include "DSI/Client/SchemaResultAdapter.h"

#include "DSI/Client/ColumnRewriteSchemaResultAdapter.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/DSIResultColumn.h"
#include "DSI/Client/TypeInfoSchemaResultAdapter.h"
#include "DSI/DSIDataEngine.h"
#include "Support/InvalidOperationException.h"
#include "Support/NumberConverter.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

int64_t SchemaResultAdapter::BulkFetch(int64_t, std::vector<IBlockColumnConverter*>&)
{
    RaiseInvalidOperation("FuncNotSupported", "DSI/Client/SchemaResultAdapter.cpp", __LINE__);
}

// The caller receives a bare pointer and has to take it over. The metadata stays in an AutoPtr
// until the column receives it, so an exception on the way does not leak it.
IColumn* SchemaResultAdapter::MakeColumn(const char16_t* name, int16_t sqlType, bool isUnsigned,
                                         int32_t nullable)
{
    AutoPtr<DSIColumnMetadata> columnMetadata(new DSIColumnMetadata());
    columnMetadata->m_name = orvel_wstring(name);
    columnMetadata->m_label = columnMetadata->m_name;
    columnMetadata->m_nullable = nullable;
    columnMetadata->m_searchable = 0;
    columnMetadata->m_updatable = 0;
    columnMetadata->m_autoUnique = false;
    columnMetadata->m_unnamed = false;
    return new DSIResultColumn(
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(sqlType, isUnsigned, 0),
        std::move(columnMetadata));
}

AutoPtr<IResult> MakeSchemaResultAdapter(int32_t clientKind, int32_t tableId,
                                         const std::vector<Variant>& arguments, AutoPtr<IResult> result)
{
    if (CLIENT_KIND_OLE_DB != clientKind)
    {
        return result;
    }
    AutoPtr<SchemaResultAdapter> adapter;
    switch (tableId)
    {
    case METADATA_TABLE_PRIVILEGES:
        adapter.Reset(new TablePrivilegesSchemaResultAdapter());
        break;
    case METADATA_COLUMNS:
        adapter.Reset(new ColumnsSchemaResultAdapter());
        break;
    case METADATA_COLUMN_PRIVILEGES:
        adapter.Reset(new ColumnPrivilegesSchemaResultAdapter());
        break;
    case METADATA_FOREIGN_KEYS:
        adapter.Reset(new ForeignKeysSchemaResultAdapter());
        break;
    case METADATA_PRIMARY_KEYS:
        adapter.Reset(new PrimaryKeysSchemaResultAdapter());
        break;
    case METADATA_PROCEDURES:
        adapter.Reset(new ProceduresSchemaResultAdapter());
        break;
    case METADATA_PROCEDURE_COLUMNS:
        adapter.Reset(new ProcedureColumnsSchemaResultAdapter());
        break;
    case METADATA_TYPE_INFO:
    {
        // The "given" flags keep a missing or NULL argument apart from a real 0 or false. The one
        // argument "130" yields data type 130 with no best-match restriction; no arguments at all
        // yield neither restriction. The size checks come first because the list may be shorter
        // than two.
        const bool dataTypeGiven = !arguments.empty() && !arguments[0].m_text.IsNull();
        const uint16_t dataType =
            dataTypeGiven ? NumberConverter::ConvertWStringToUInt16(arguments[0].m_text) : 0;
        const bool bestMatchGiven = (arguments.size() > 1) && !arguments[1].m_text.IsNull();
        const bool bestMatch = bestMatchGiven && arguments[1].GetBoolValue();
        adapter.Reset(new TypeInfoSchemaResultAdapter(dataTypeGiven, dataType, bestMatchGiven, bestMatch));
        break;
    }
    default:
        return result;
    }
    // Ownership moves into the adapter here. If attaching throws, the local AutoPtr destroys the
    // adapter.
    adapter->AttachResult(std::move(result));
    return AutoPtr<IResult>(std::move(adapter));
}

} // namespace DSI
} // namespace Orvel
