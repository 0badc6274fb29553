#pragma once

#include "ODBC/ColumnDataRetriever.h"

namespace Orvel {
namespace ODBC {

// Whole values of one output parameter converted into the application's
// buffer, one parameter set after another: the diagnostics name the
// parameter as the column and the set as the row.
class OutputParamRetriever : public ColumnDataRetriever
{
public:
    // Neither the value nor the diagnostics are owned.
    OutputParamRetriever(Support::SqlData* data, uint16_t parameterNumber, HandleDiagnostics* diagnostics);

    // The value of the next parameter set.
    void SetSqlData(Support::SqlData* data) { GetSource().SetSqlData(data); }
};

} // namespace ODBC
} // namespace Orvel
