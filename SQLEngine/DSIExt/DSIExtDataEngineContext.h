#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/BlockCache.h"
#include "Support/TypedDataWrapper/AttributeData.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
class IStatement;
}
namespace SQLEngine {

class AEParameter;
class DSIExtCustomBehaviorProvider;
class DSIExtSqlDataEngine;

// The engine's window on the data store while one statement text is
// prepared and executed: first-use snapshots of connection properties, a copy
// of the engine properties, the custom behaviour provider and the dynamic
// parameters the builder made.
//
// Shared with an intrusive, non-atomic count: the statement's calls are
// serialized by the ODBC layer.
class DSIExtDataEngineContext
{
public:
    // SEInvalidArgumentException for a null statement or engine. Reads
    // connection property 9 (and 22 when catalogs are supported) and 17,
    // copies the engine properties and installs the default coercion handler.
    DSIExtDataEngineContext(DSI::IStatement* statement, DSIExtSqlDataEngine* engine);
    virtual ~DSIExtDataEngineContext();

    DSIExtDataEngineContext(const DSIExtDataEngineContext&) = delete;
    DSIExtDataEngineContext& operator=(const DSIExtDataEngineContext&) = delete;

    virtual DSIExtCustomBehaviorProvider* GetCustomBehaviorProvider();

    // The property as the connection answered it on first request.
    Support::AttributeData* GetConnectionProperty(int32_t propertyId);
    // "InvalidDataEngineProp" (HY000) with the id for one the engine lacks.
    Support::AttributeData* GetEngineProperty(int32_t propertyId);
    // Connection property 9 is exactly "Y".
    bool IsCatalogSupported();
    // A yes/no property counts as set only when its text is exactly "Y"
    // (case-sensitive); a NULL or non-text value is not set.
    static bool IsExactlyYes(Support::AttributeData* value);
    // Connection property 17 read 0 at construction.
    bool IsUnicodeApplication() const noexcept { return m_isUnicodeApplication; }
    // Engine property 0 equals "Y" ignoring case.
    bool IsTreatNullAsEmpty() const noexcept { return m_isTreatNullAsEmpty; }

    // Checks and completes a qualifier in place: "CatalogNotSupported" or
    // "SchemaNotSupported" (HYC00) for parts the data store cannot take; a
    // lone schema on a store without schemas is a catalog; with
    // useCurrentCatalog an absent catalog becomes the current one.
    void ResolveCatalogAndSchema(Support::orvel_wstring& catalog, Support::orvel_wstring& schema,
                                 bool useCurrentCatalog);
    // "InvalidOpDriverReadOnly" (42000) with the operation word on a
    // read-only data source.
    void CheckWritable(const Support::orvel_wstring& operation);
    // The SQL type the data store's type information gives the name
    // (ignoring case); 0 for an unknown name.
    int16_t GetSqlTypeFromTypeName(const Support::orvel_wstring& typeName);

    // Counts each parameter number once: the builder may make one marker into
    // two nodes (BETWEEN, COALESCE); the first node of a number stands for it.
    void RegisterParameter(AEParameter* parameter);
    // Every parameter node, in creation order (not owned).
    const std::vector<AEParameter*>& GetAllParameters() const noexcept { return m_allParameters; }
    // One node per input parameter number, in number order.
    const std::vector<AEParameter*>& GetInputParameters() const noexcept { return m_inputParameters; }
    const std::vector<AEParameter*>& GetDefaultParameters() const noexcept { return m_defaultParameters; }

    void Retain() noexcept { ++m_refCount; }
    // The last release deletes the context.
    void Release();

    // The data engine that made the context (not owned).
    DSIExtSqlDataEngine* GetEngine() const noexcept { return m_engine; }
    // The statement the context was made for (not owned).
    DSI::IStatement* GetStatement() const noexcept { return m_statement; }

private:
    void BuildTypeNameMap();

    int64_t m_refCount;
    std::map<Support::orvel_wstring, int16_t, Support::CaseInsensitiveComparator> m_typeNames;
    // Nodes from the block cache: a context is made for every prepare.
    std::map<int32_t, Support::AutoPtr<Support::AttributeData>, std::less<int32_t>,
             Support::BlockCacheAllocator<std::pair<const int32_t, Support::AutoPtr<Support::AttributeData>>>>
        m_connectionProperties;
    // The engine's properties when the context was made; shared with the
    // other contexts made before a property changed, never changed.
    std::shared_ptr<const std::map<int32_t, Support::AutoPtr<Support::AttributeData>>> m_engineProperties;
    std::vector<AEParameter*> m_allParameters;
    std::vector<AEParameter*> m_inputParameters;
    std::vector<AEParameter*> m_defaultParameters;
    DSIExtSqlDataEngine* m_engine;
    Support::AutoPtr<DSIExtCustomBehaviorProvider> m_provider;
    DSI::IStatement* m_statement;
    bool m_isUnicodeApplication;
    bool m_isTreatNullAsEmpty;
    bool m_isTypeNameMapBuilt;
};

} // namespace SQLEngine
} // namespace Orvel
