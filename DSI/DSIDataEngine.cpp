/*
 * Builds the result sets for catalog functions. MakeNewMetadataResult drives a call: the arguments
 * become filters, arguments and filters become restrictions, MakeNewMetadataTable turns those into
 * a row source, and CreateMetadataResult joins source, columns and filters before a schema adapter
 * takes the result. The client kind and ODBC version are read from the environment once per
 * engine, while the driver's filtering property is read afresh each time it is needed.
 */
#include "DSI/DSIDataEngine.h"

#include "DSI/Client/DSIEmptyMetadataSource.h"
#include "DSI/Client/DSIMetadataColumnFactory.h"
#include "DSI/Client/DSIMetadataFilterFactory.h"
#include "DSI/Client/DSIMetadataResult.h"
#include "DSI/Client/DSIMetadataTableID.h"
#include "DSI/Client/MetadataRestrictionGenerator.h"
#include "DSI/Client/SchemaResultAdapter.h"
#include "DSI/DSIDriverProperties.h"
#include "DSI/DSIEnvironment.h"
#include "DSI/DSIException.h"
#include "DSI/DSILogUtilities.h"
#include "DSI/IConnection.h"
#include "DSI/IDriver.h"
#include "DSI/IEnvironment.h"
#include "DSI/IStatement.h"
#include "Support/NumberConverter.h"
#include "Support/Platform.h"
#include "Support/TypedDataWrapper/AttributeData.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

IEnvironment* GetEnvironment(IStatement* statement)
{
    return statement->GetParentConnection()->GetParentEnvironment();
}

} // namespace

DSIDataEngine::DSIDataEngine(IStatement* parentStatement)
    : m_parentStatement(parentStatement), m_isDirectExecution(false), m_clientKind(0), m_isOdbc3Behavior(true)
{
    IEnvironment* environment = GetEnvironment(parentStatement);
    // Both values are fixed here, so a later change to the environment's properties does not reach
    // an engine that already exists.
    m_clientKind = environment->GetProperty(DSI_ENV_CLIENT_KIND)->GetInt32Value();
    // Only version 2 selects the ODBC 2 behaviour; 3 and 380 both give true.
    m_isOdbc3Behavior = (2 != environment->GetProperty(DSI_ENV_ODBC_VERSION)->GetInt32Value());
}

bool DSIDataEngine::IsDriverProperty22Set()
{
    IDriver* driver = GetEnvironment(m_parentStatement)->GetParentDriver();
    return 1 == driver->GetProperty(DSI_DRIVER_METADATA_FILTERING)->GetUInt32Value();
}

// ODBC 2 numbers date, time and timestamp 9, 10 and 11; ODBC 3 numbers them 91, 92 and 93. Either
// form is accepted and turned into the one the application expects: 9 becomes 91 under ODBC 3, and
// 93 becomes 11 under ODBC 2.
int16_t DSIDataEngine::MapDateTimeTypeCode(int16_t code)
{
    const bool odbc3 = IsOdbc3Behavior();
    switch (code)
    {
    case 9:
    case 91:
        return odbc3 ? 91 : 9;
    case 10:
    case 92:
        return odbc3 ? 92 : 10;
    case 11:
    case 93:
        return odbc3 ? 93 : 11;
    default:
        return code;
    }
}

// For an OLE DB client the given arguments are replaced by a single 0, which is SQL_ALL_TYPES in
// ODBC. Otherwise each argument's text is converted to a 16-bit code and mapped, so "93" under
// ODBC 2 becomes the number 11.
std::vector<Variant> DSIDataEngine::AdjustTypeInfoArguments(const std::vector<Variant>& arguments,
                                                            int32_t clientKind)
{
    std::vector<Variant> adjusted;
    if (CLIENT_KIND_OLE_DB == clientKind)
    {
        adjusted.emplace_back(static_cast<int16_t>(0));
        return adjusted;
    }
    adjusted.reserve(arguments.size());
    for (const Variant& argument : arguments)
    {
        adjusted.emplace_back(MapDateTimeTypeCode(NumberConverter::ConvertWStringToInt16(argument.m_text)));
    }
    return adjusted;
}

AutoPtr<IResult> DSIDataEngine::MakeNewMetadataResult(int32_t tableId, const std::vector<Variant>& arguments,
                                                      const orvel_wstring& patternEscape,
                                                      const orvel_wstring& identifierQuote, bool metadataId)
{
    AutoVector<IMetadataFilter> filters;
    AutoVector<DSIMetadataColumn> columns;
    try
    {
        // The client kind counts for the type-info arguments and the schema adapter only when
        // metadataId is set; the columns below go by m_clientKind itself.
        const int32_t effectiveClientKind = metadataId ? m_clientKind : 0;
        const std::vector<Variant> workingArguments =
            (METADATA_TYPE_INFO == tableId) ? AdjustTypeInfoArguments(arguments, effectiveClientKind)
                                            : arguments;
        DSIMetadataFilterFactory::MakeFilters(workingArguments, tableId, patternEscape, identifierQuote,
                                              metadataId, m_isOdbc3Behavior, filters);
        DSIMetadataRestrictions restrictions;
        MetadataRestrictionGenerator generator(&restrictions, IsDriverProperty22Set());
        generator.GenerateRestrictions(tableId, workingArguments, filters);
        AutoPtr<DSIMetadataSource> source =
            MakeNewMetadataTable(tableId, restrictions, patternEscape, identifierQuote, metadataId);
        DSIMetadataColumnFactory::MakeColumns(m_parentStatement, tableId, CLIENT_KIND_OLE_DB == m_clientKind,
                                              columns);
        AutoPtr<IResult> result =
            CreateMetadataResult(tableId, restrictions, std::move(source), columns, filters);
        // The adapter gets the caller's arguments, not workingArguments, so it still sees the ones
        // that AdjustTypeInfoArguments replaced.
        return MakeSchemaResultAdapter(effectiveClientKind, tableId, arguments, std::move(result));
    }
    catch (...)
    {
        // Logs the failure and rethrows the same exception, so the caller sees its original type.
        DSILogUtilities::LogCurrentFailure(m_parentStatement->GetLog(), "Orvel::DSI", "DSIDataEngine",
                                           "MakeNewMetadataResult");
        throw;
    }
}

AutoPtr<IResult> DSIDataEngine::CreateMetadataResult(int32_t tableId,
                                                     const DSIMetadataRestrictions& restrictions,
                                                     AutoPtr<DSIMetadataSource> source,
                                                     AutoVector<DSIMetadataColumn>& columns,
                                                     AutoVector<IMetadataFilter>& filters)
{
    ILogger* log = m_parentStatement->GetLog();
    if (source.IsNull())
    {
        // A data store without rows for the table: an empty result with the
        // table's columns, not an error.
        return AutoPtr<IResult>(new DSIMetadataResult(
            tableId, AutoPtr<DSIMetadataSource>(new DSIEmptyMetadataSource(restrictions)), columns, filters,
            log, true));
    }
    // Reached only with a source; without one the empty result above is returned before the id is
    // checked.
    if (!IsValidMetadataTableID(tableId))
    {
        throw DSIException(orvel_wstring(u"InvalidMetadataTableID"),
                           {NumberConverter::ConvertInt32ToWString(tableId)});
    }
    // Held by its concrete type until SetNullAscOrDesc has been called, then converted to IResult.
    AutoPtr<DSIMetadataResult> result(
        new DSIMetadataResult(tableId, std::move(source), columns, filters, log, IsDriverProperty22Set()));
    if ((METADATA_STATISTICS == tableId) && IsNullAscOrDescHost(Platform::GetExecutablePath()))
    {
        result->SetNullAscOrDesc(true);
    }
    return AutoPtr<IResult>(std::move(result));
}

// Matches anywhere in the path, folders included: in C:\Office\MSACCESS.EXE the name is found at
// index 10. The test is >= 0 because a match at the very start has index 0.
bool DSIDataEngine::IsNullAscOrDescHost(const orvel_wstring& executablePath)
{
    return executablePath.IndexOf(orvel_wstring(u"MSACCESS")) >= 0;
}

} // namespace DSI
} // namespace Orvel
