#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "DSI/Client/DSIResults.h"
#include "DSI/IQueryExecutor.h"
#include "Support/orvel_wstring.h"

namespace Orvel {
namespace DSI {
namespace Test {

// The statements of the end-to-end tests and the fetch benchmark, recognised
// by their text (case does not matter); other texts are left to
// TestQueryExecutor:
// - "... FROM canned": five columns (INTEGER id, DOUBLE ratio, WVARCHAR(64)
//   label, WLONGVARCHAR note, TIMESTAMP created) over three rows; the second
//   is NULL but for its id, the third has non-ASCII text and a 10000-character
//   note.
// - "... FROM bench [LIMIT n]": ten columns (four INTEGER, three DOUBLE, two
//   VARCHAR(20) of 20 characters, one TIMESTAMP) over n rows (1,000,000 when
//   no limit is given); cells are cheap functions of the row. "... FROM
//   bench_work [LIMIT n]": the same rows, from a result that does not say
//   its reads only copy cells (SQLGetData keeps its cancel scope).
// - "SLEEP n": runs n milliseconds, or until cancelled, then reports one row.
// - "INSERT", "UPDATE" or "DELETE" naming "canned": reports one row.
// - "SELECT ?, ... FROM echo": one WVARCHAR column per parameter ("p1" ...)
//   and one row per parameter set, holding the values the sets gave as text
//   (NULL for a NULL value).
// Each "?" of the text is a parameter, described as a nullable WVARCHAR(255)
// input.
class CannedQueryExecutor : public IQueryExecutor
{
public:
    // Null when the text is none of the above.
    static std::unique_ptr<CannedQueryExecutor> Make(const Support::orvel_wstring& sqlText);

    bool CancelExecute() override;
    void ClearCancel() override { m_isCancelled = false; }
    void PopulateParameters(IParameterRegistrar* registrar) override;
    void PushParamData(int64_t, IParameterSource*) override {}
    void FinalizePushedParamData() override {}
    void Execute(Support::IWarningListener* listener, IParamSetIterator* inputSets, IParamSetIterator* outputSets,
                 IParamSetStatusList* statuses) override;
    IResults* GetResults() override { return &m_results; }
    uint16_t GetNumParams() override { return m_parameterCount; }

    // The cell values of the bench query, for a caller that measures their
    // cost alone.
    static void WriteBenchCell(int64_t row, uint16_t column, Support::SqlData* data);

private:
    enum class Kind
    {
        CANNED,
        BENCH,
        SLEEP,
        UPDATE,
        ECHO
    };

    CannedQueryExecutor(Kind kind, int64_t count, uint16_t parameterCount, bool copiesCellsOnly = true);
    void MakeResult();

    Kind m_kind;
    int64_t m_count;
    uint16_t m_parameterCount;
    // BENCH: whether the result says its reads only copy cells.
    bool m_copiesCellsOnly;
    std::atomic<bool> m_isCancelled;
    DSIResults m_results;
    // ECHO: the parameter values of each set of the last execution.
    std::vector<std::vector<Support::orvel_wstring>> m_echoRows;
};

} // namespace Test
} // namespace DSI
} // namespace Orvel
