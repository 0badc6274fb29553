/*
 * Wraps the output value in a new SqlDataSource, handed to the base retriever in an AutoPtr; one
 * number serves source and diagnostics.
 */
#include "ODBC/OutputParamRetriever.h"

namespace Orvel {
namespace ODBC {

OutputParamRetriever::OutputParamRetriever(Support::SqlData* data, uint16_t parameterNumber,
                                           HandleDiagnostics* diagnostics)
    : ColumnDataRetriever(Support::AutoPtr<DataSource>(new SqlDataSource(data, parameterNumber)),
                          parameterNumber, diagnostics)
{}

} // namespace ODBC
} // namespace Orvel
