#pragma once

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
};

} // namespace CassandraODBC
} // namespace Orvel
