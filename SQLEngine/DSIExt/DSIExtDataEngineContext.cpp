/*
 * Answers the engine's questions about the data store while one statement is prepared and
 * executed: properties, qualifiers, writability, type names and parameters. The constructor takes
 * the engine-property snapshot, then creates the behaviour provider and runs its four Initialize
 * operations. Connection properties are cached by id on first request, and the catalog, schema and
 * read-only checks all read through that cache, so their answers stay the same for the context's
 * life. Type names are read from the engine only at the first lookup.
 */
#include "SQLEngine/DSIExt/DSIExtDataEngineContext.h"

#include <algorithm>

#include "DSI/IConnection.h"
#include "DSI/IResult.h"
#include "DSI/IStatement.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"
#include "SQLEngine/AETree/Value/AEParameter.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/NumberConverter.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

const char* const SOURCE_UNIT = "SQLEngine/DSIExt/DSIExtDataEngineContext.cpp";

// Connection properties read here.
constexpr int32_t CONNECTION_PROPERTY_CATALOG_NAME = 9;
constexpr int32_t CONNECTION_PROPERTY_ANSI_APP = 17;
constexpr int32_t CONNECTION_PROPERTY_ACCESS_MODE = 16;
constexpr int32_t CONNECTION_PROPERTY_CURRENT_CATALOG = 22;
constexpr int32_t CONNECTION_PROPERTY_DATA_SOURCE_READ_ONLY = 40;
constexpr int32_t CONNECTION_PROPERTY_SCHEMA_TERM = 99;
constexpr uint32_t ACCESS_MODE_READ_ONLY = 1;

} // namespace

bool DSIExtDataEngineContext::IsExactlyYes(AttributeData* value)
{
    // A null attribute and one without wide text both end as a null pointer here, so the test
    // below needs no separate cases.
    const orvel_wstring* text = (nullptr == value) ? nullptr : value->GetWStringValue();
    // Compared in place: this runs several times per prepare.
    return (nullptr != text) && !text->IsNull() && (1 == text->GetLength()) && (u'Y' == text->GetConstBuffer()[0]);
}

// The count starts at 0, so the creator holds no reference until it calls Retain.
DSIExtDataEngineContext::DSIExtDataEngineContext(DSI::IStatement* statement, DSIExtSqlDataEngine* engine)
    : m_refCount(0), m_engine(engine), m_statement(statement), m_isUnicodeApplication(false),
      m_isTreatNullAsEmpty(false), m_isTypeNameMapBuilt(false)
{
    if ((nullptr == statement) || (nullptr == engine))
    {
        throw SEInvalidArgumentException("DSIExtDataEngineContext", SOURCE_UNIT, __LINE__);
    }
    // Caches the current catalog now, so ResolveCatalogAndSchema later completes names with the
    // catalog of this moment even if the connection has moved to another.
    if (IsCatalogSupported())
    {
        GetConnectionProperty(CONNECTION_PROPERTY_CURRENT_CATALOG);
    }
    // Must come before the first GetEngineProperty call, which searches this map.
    m_engineProperties = engine->GetPropertySnapshot();
    m_isUnicodeApplication = (0 == GetConnectionProperty(CONNECTION_PROPERTY_ANSI_APP)->GetInt32Value());
    const orvel_wstring* treatNullAsEmpty = GetEngineProperty(0)->GetWStringValue();
    // Case is ignored here, unlike in IsExactlyYes: "y" turns this setting on.
    m_isTreatNullAsEmpty = (nullptr != treatNullAsEmpty) && !treatNullAsEmpty->IsNull() &&
                           treatNullAsEmpty->IsEqual(orvel_wstring(u"Y"), false);
    m_provider = engine->CreateCustomBehaviorProvider();
    if (m_provider.IsNull())
    {
        throw SEInvalidArgumentException("DSIExtDataEngineContext", SOURCE_UNIT, __LINE__);
    }
    // The provider's getters return null until these have run, so all four run before anyone can
    // reach the provider through the context.
    m_provider->InitializeCoercionHandler();
    m_provider->InitializeCellComparatorFactory();
    m_provider->InitializeFunctorFactory();
    m_provider->InitializeColumnFactory(engine);
}

// Defined here because deleting the provider needs its full class, which the header only declares.
DSIExtDataEngineContext::~DSIExtDataEngineContext() = default;

DSIExtCustomBehaviorProvider* DSIExtDataEngineContext::GetCustomBehaviorProvider()
{
    return m_provider.Get();
}

// The cache owns the returned object; entries are never replaced or removed, so the pointer stays
// good as long as the context. A null answer is cached too and is not asked for again.
AttributeData* DSIExtDataEngineContext::GetConnectionProperty(int32_t propertyId)
{
    auto found = m_connectionProperties.find(propertyId);
    if (m_connectionProperties.end() != found)
    {
        return found->second.Get();
    }
    AutoPtr<AttributeData> snapshot = m_statement->GetParentConnection()->GetProperty(propertyId);
    // Taken before the move below, which leaves the snapshot empty.
    AttributeData* value = snapshot.Get();
    m_connectionProperties[propertyId] = std::move(snapshot);
    return value;
}

AttributeData* DSIExtDataEngineContext::GetEngineProperty(int32_t propertyId)
{
    auto found = m_engineProperties->find(propertyId);
    if (m_engineProperties->end() == found)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidDataEngineProp),
                                  {NumberConverter::ConvertInt32ToWString(propertyId)});
    }
    return found->second.Get();
}

bool DSIExtDataEngineContext::IsCatalogSupported()
{
    return IsExactlyYes(GetConnectionProperty(CONNECTION_PROPERTY_CATALOG_NAME));
}

// Keeps each list sorted by parameter number and free of duplicates. Registering input markers 2,
// 1, 2 leaves three nodes in the full list and two, numbered 1 and 2, in the input list.
void DSIExtDataEngineContext::RegisterParameter(AEParameter* parameter)
{
    m_allParameters.push_back(parameter);
    std::vector<AEParameter*>& list = parameter->IsDefaultValue() ? m_defaultParameters : m_inputParameters;
    const uint16_t number = parameter->GetParameterNumber();
    // Finds the first entry whose number is not below the new one, which is either its duplicate
    // or the place to insert. With 1 and 3 held, number 2 lands on 3 and goes before it.
    auto position =
        std::lower_bound(list.begin(), list.end(), number, [](AEParameter* entry, uint16_t value) {
            return entry->GetParameterNumber() < value;
        });
    if ((list.end() != position) && ((*position)->GetParameterNumber() == number))
    {
        return;
    }
    list.insert(position, parameter);
}

// Both refusals are thrown before either argument is changed. When neither part is supported and
// both are given, the catalog error is the one reported.
void DSIExtDataEngineContext::ResolveCatalogAndSchema(orvel_wstring& catalog, orvel_wstring& schema,
                                                      bool useCurrentCatalog)
{
    bool isCatalogGiven = !catalog.IsEmpty();
    const bool isSupported = IsCatalogSupported();
    if (isCatalogGiven && !isSupported)
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(CatalogNotSupported), {});
    }
    if (!schema.IsEmpty())
    {
        const orvel_wstring* schemaTerm =
            GetConnectionProperty(CONNECTION_PROPERTY_SCHEMA_TERM)->GetWStringValue();
        if ((nullptr == schemaTerm) || schemaTerm->IsEmpty())
        {
            // The schema can move into the catalog only if that place is free and the store takes
            // catalogs at all.
            if (isCatalogGiven || !isSupported)
            {
                throw SESqlErrorException(SEUtils::MakeErrorInfo(SchemaNotSupported), {});
            }
            // One qualifier on a store without schemas names a catalog.
            catalog = schema;
            schema = orvel_wstring();
            // Keeps the step below from overwriting the qualifier just moved: a lone "sales" stays
            // the catalog even when the current catalog is "main".
            isCatalogGiven = true;
        }
    }
    if (useCurrentCatalog && !isCatalogGiven && isSupported)
    {
        const orvel_wstring* current =
            GetConnectionProperty(CONNECTION_PROPERTY_CURRENT_CATALOG)->GetWStringValue();
        // Without a current catalog the argument stays empty and no error is raised.
        if ((nullptr != current) && !current->IsEmpty())
        {
            catalog = *current;
        }
    }
}

// Either source is enough to refuse: the data source marked read-only, or the connection opened in
// read-only access mode.
void DSIExtDataEngineContext::CheckWritable(const orvel_wstring& operation)
{
    if (IsExactlyYes(GetConnectionProperty(CONNECTION_PROPERTY_DATA_SOURCE_READ_ONLY)) ||
        (ACCESS_MODE_READ_ONLY == GetConnectionProperty(CONNECTION_PROPERTY_ACCESS_MODE)->GetUInt32Value()))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(InvalidOpDriverReadOnly), {operation});
    }
}

int16_t DSIExtDataEngineContext::GetSqlTypeFromTypeName(const orvel_wstring& typeName)
{
    if (!m_isTypeNameMapBuilt)
    {
        BuildTypeNameMap();
    }
    auto found = m_typeNames.find(typeName);
    return (m_typeNames.end() == found) ? 0 : found->second;
}

void DSIExtDataEngineContext::BuildTypeNameMap()
{
    // The first row of a name wins.
    m_engine->ReadTypeNames(
        [this](const orvel_wstring& typeName, int16_t sqlType) { m_typeNames.emplace(typeName, sqlType); });
    // Set only after the read has finished, so a read that throws is repeated at the next lookup;
    // names already stored then keep their first type.
    m_isTypeNameMapBuilt = true;
}

// A call with the count already at 0 does nothing. After the last release the object is gone, so
// the caller must not touch it again.
void DSIExtDataEngineContext::Release()
{
    if ((m_refCount > 0) && (0 == --m_refCount))
    {
        delete this;
    }
}

} // namespace SQLEngine
} // namespace Orvel
