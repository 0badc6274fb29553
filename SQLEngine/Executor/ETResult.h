#pragma once

#include "DSI/IResult.h"

namespace Orvel {
namespace SQLEngine {

class ETProcedureResult;
class ETResultSet;
class ETRowCountResult;

// A result of the execution tree as the ODBC layer reads it. Only a result
// set read straight from a table that fetches in blocks does so; the others
// raise "InvalidOperation" "BulkFetch".
class ETResult : public DSI::IResult
{
public:
    int64_t BulkFetch(int64_t rowCount, std::vector<DSI::IBlockColumnConverter*>& converters) override;

    // The result as one of its kinds; other kinds raise "InvalidOperation".
    virtual ETProcedureResult* GetAsProcedureResult();
    virtual ETResultSet* GetAsResultSet();
    virtual ETRowCountResult* GetAsRowCountResult();
};

} // namespace SQLEngine
} // namespace Orvel
