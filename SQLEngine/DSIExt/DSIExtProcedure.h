#pragma once

#include <vector>

#include "DSI/IResults.h"
#include "SQLEngine/DSIExt/DSIExtProcedureParameter.h"
#include "Support/SharedObject.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace SQLEngine {

class DSIExtParameterValue;

// A data store's stored procedure: its names, its parameter descriptions,
// its execution and the result sets it produces. Shared through SharedPtr.
class DSIExtProcedure : public Support::SharedObject
{
public:
    ~DSIExtProcedure() override = default;

    // Empty unless the data store names them.
    virtual void GetCatalogName(Support::orvel_wstring& name) { name.Clear(); }
    virtual void GetSchemaName(Support::orvel_wstring& name) { name.Clear(); }
    // Runs the procedure with one value per parameter description; a data
    // store that cannot run it answers "FuncNotSupported" (HYC00).
    virtual void Execute(std::vector<DSIExtParameterValue>& values);
    // Closes the results of the last execution.
    virtual void CloseResults() {}

    // Null when the procedure describes no parameters.
    virtual std::vector<DSIExtProcedureParameter>* GetParameters() = 0;
    virtual void GetProcedureName(Support::orvel_wstring& name) = 0;
    virtual DSI::IResults* GetResults() = 0;
    virtual bool HasReturnValue() = 0;
};

} // namespace SQLEngine
} // namespace Orvel
