#pragma once

#include "SQLEngine/AEProcessor/AEBuilder/AEBuilderBaseT.h"
// The statement node destroys shared value expressions inline.
#include "SQLEngine/AETree/Statement/AEStatement.h"
#include "SQLEngine/AETree/Value/AEValueExpr.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtSqlDataEngine;

// The base of the builders of whole statements: they work on the data engine
// (not owned, never null) and resolve no names themselves.
class AEStatementBuilderBase : public AEBuilderBaseT<AEStatement, Support::AutoPtr<AEStatement>>
{
public:
    // A null engine is "InvalidArgument".
    explicit AEStatementBuilderBase(DSIExtSqlDataEngine* dataEngine);

    DSIExtSqlDataEngine* GetDataEngine() const noexcept { return m_dataEngine; }

private:
    DSIExtSqlDataEngine* m_dataEngine;
};

} // namespace SQLEngine
} // namespace Orvel
