#pragma once

#include "CassandraODBC/RequestControl.h"
#include "DSI/DSIStatement.h"

namespace Orvel {
namespace CassandraODBC {

class COConnection;

// The driver's statement: its one task is to make the data engine.
class COStatement : public DSI::DSIStatement
{
public:
    explicit COStatement(COConnection* connection);
    ~COStatement() override;

    // A new CODataEngine for this statement, owned by the caller.
    Support::AutoPtr<DSI::IDataEngine> CreateDataEngine() override;

    // The query time-out also goes to the request control.
    void SetProperty(int32_t propertyId, Support::AutoPtr<Support::AttributeData> value) override;
    // A cancel ends the wait on the running request at once.
    void OnCancel() override;
    void ClearCancel() override;

    RequestControl& GetRequestControl() noexcept { return m_requestControl; }

private:
    RequestControl m_requestControl;
};

} // namespace CassandraODBC
} // namespace Orvel
