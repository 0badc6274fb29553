#include "CassandraODBC/DataEngine/COStatement.h"

#include "CassandraODBC/COConnection.h"
#include "CassandraODBC/DataEngine/CODataEngine.h"
#include "CassandraODBC/DriverLogging.h"

namespace Orvel {
namespace CassandraODBC {

namespace {

const char* const STATEMENT_CLASS = "COStatement";

} // namespace

COStatement::COStatement(COConnection* connection) : DSI::DSIStatement(connection)
{
    LogEntry(GetLog(), STATEMENT_CLASS, "COStatement");
}

COStatement::~COStatement() = default;

Support::AutoPtr<DSI::IDataEngine> COStatement::CreateDataEngine()
{
    LogEntry(GetLog(), STATEMENT_CLASS, "CreateDataEngine");
    return Support::AutoPtr<DSI::IDataEngine>(new CODataEngine(this));
}

} // namespace CassandraODBC
} // namespace Orvel
