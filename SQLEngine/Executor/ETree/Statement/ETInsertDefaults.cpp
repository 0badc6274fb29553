/*
 * Inserts a single row made of column defaults each time Execute runs, with no source relation to
 * read. Open starts the table's batch and Close finishes it, so the rows of several Execute calls
 * share one batch.
 */
#include "SQLEngine/Executor/ETree/Statement/ETInsertDefaults.h"

#include <limits>
#include <utility>

#include "SQLEngine/DSIExt/DSIExtResultSet.h"
#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"
#include "SQLEngine/Executor/ETree/Statement/ETDMLWriter.h"
#include "Support/ErrorException.h"

namespace Orvel {
namespace SQLEngine {

ETInsertDefaults::ETInsertDefaults(Support::AutoPtr<ETTable> table) : ETUnaryExprT(std::move(table)) {}

ETInsertDefaults::~ETInsertDefaults()
{
    CloseIfOpen();
}

void ETInsertDefaults::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitInsertDefaults(this);
}

Support::orvel_wstring ETInsertDefaults::GetLogString() const
{
    return Support::orvel_wstring(u"ETInsertDefaults");
}

void ETInsertDefaults::Open(uint64_t parameterSetCount)
{
    // One row per set: 3 parameter sets announce 3 rows. The open mark follows the start, so a
    // start that throws leaves the statement unmarked.
    StartDMLRun(*GetOperand(), DML_KIND_INSERT, ExpectedInsertRows(1, parameterSetCount), m_isBatchStarted);
    SetOpenForExecution(true);
}

int64_t ETInsertDefaults::Execute()
{
    m_rowCount = 0;
    ETTable* table = GetOperand();
    table->AppendRow();
    const uint16_t columnCount = table->GetColumnCount();
    for (uint16_t column = 0; column < columnCount; ++column)
    {
        WriteColumnDefault(*table, column, column + 1, Support::UNKNOWN_ROW_NUMBER);
    }
    table->OnFinishRowUpdate();
    // Set after the row is finished; a failure before this point leaves the count at 0.
    m_rowCount = 1;
    return m_rowCount;
}

void ETInsertDefaults::Close()
{
    SetOpenForExecution(false);
    FinishDMLRun(*GetOperand(), m_isBatchStarted);
}

} // namespace SQLEngine
} // namespace Orvel
