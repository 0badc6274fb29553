#pragma once

#include "SQLEngine/DSIExt/DSIExtColumnFactory.h"
#include "SQLEngine/DSIExt/DSIExtCustomBehaviorProvider.h"

namespace Orvel {
namespace CassandraODBC {

// The columns of an SQL CREATE TABLE keep the Cassandra type name they were
// declared with, which the CREATE TABLE text writes back; types that several
// Cassandra types share (text, bigint, uuid kinds) carry the Cassandra type
// code as their custom type code.
class COColumnFactory : public SQLEngine::DSIExtColumnFactory
{
public:
    using DSIExtColumnFactory::DSIExtColumnFactory;

    // The base's column with the declared type name; "COUnsupportedType" for
    // a name Cassandra has no type for.
    Support::AutoPtr<DSI::IColumn>
    CreateColumn(const Support::orvel_wstring& catalogName, const Support::orvel_wstring& schemaName,
                 const Support::orvel_wstring& tableName, const Support::orvel_wstring& columnName,
                 const Support::orvel_wstring& typeName, const std::vector<Support::orvel_wstring>& typeParameters,
                 int32_t nullable) override;
};

// The engine's behaviour with the driver's column factory; the rest is the
// engine's own.
class COCustomBehaviorProvider : public SQLEngine::DSIExtCustomBehaviorProvider
{
public:
    void InitializeColumnFactory(SQLEngine::DSIExtSqlDataEngine* engine) override;
    // A uuid or timeuuid column an ODBC 2 application sees as text takes no
    // number, date, time, timestamp or interval: Cassandra reads its text as
    // an id (CQL makes ids of its own, now() and uuid(), where SQL has a
    // timestamp). An inet column keeps the write's refusal, which names the
    // value.
    bool TakesValueOfType(const Support::SqlTypeMetadata& column,
                          const Support::SqlTypeMetadata& value) const override;
};

} // namespace CassandraODBC
} // namespace Orvel
