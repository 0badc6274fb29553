/*
 * Makes the data engine of a statement and feeds the statement's query time-out and cancels into
 * one RequestControl, which the statement owns and lends out by reference.
 */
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

void COStatement::SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value)
{
    const bool isTimeout = (DSI::DSI_STMT_QUERY_TIMEOUT == propertyId) && !value.IsNull();
    // Read first, because value is moved into the base class call below.
    const uint64_t seconds = isTimeout ? value->GetUIntNativeValue() : 0;
    DSI::DSIStatement::SetProperty(propertyId, std::move(value));
    // Comes after the base class call: if that throws, the request control keeps its former
    // time-out.
    if (isTimeout)
    {
        m_requestControl.SetTimeout(seconds);
    }
}

void COStatement::OnCancel()
{
    LogEntry(GetLog(), STATEMENT_CLASS, "OnCancel");
    m_requestControl.Cancel();
}

void COStatement::ClearCancel()
{
    m_requestControl.ClearCancel();
}

} // namespace CassandraODBC
} // namespace Orvel
