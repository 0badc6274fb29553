#pragma once

#include <vector>

#include "DSI/IResults.h"
#include "SQLEngine/DSIExt/DSIExtProcedureParameter.h"
#include "Support/SharedObject.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

// A data store's stored procedure: its parameter descriptions and the result
// sets it produces. Shared through SharedPtr.
//
// Interim form: what the procedure node reads; executing a procedure comes
// with the procedure nodes.
class DSIExtProcedure : public Support::SharedObject
{
public:
    ~DSIExtProcedure() override = default;

    // Null when the procedure describes no parameters.
    virtual std::vector<DSIExtProcedureParameter>* GetParameters() = 0;
    virtual void GetProcedureName(Support::orvel_wstring& name) = 0;
    virtual DSI::IResults* GetResults() = 0;
    virtual bool HasReturnValue() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
