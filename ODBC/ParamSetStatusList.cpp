/*
 * Translates between the data store's parameter set statuses and the SQL_PARAM codes in the
 * application's array. Reads and writes both reach the array through Entry, which turns the
 * 1-based set number into an index. A write first updates the processed count and the failure
 * flag, then merges the status into the entry by precedence.
 */
#include "ODBC/ParamSetStatusList.h"

#include <sqlext.h>

#include "ODBC/ODBCInternalException.h"

namespace Orvel {
namespace ODBC {

using namespace Support;

namespace {

[[noreturn]] void RaiseInvalidStatus()
{
    throw ODBCInternalException(orvel_wstring(u"InvalidExecStatusCode"));
}

} // namespace

uint16_t& ParamSetStatusList::Entry(uint64_t parameterSet)
{
    // The data store's set number indexes the application's array.
    if ((0 == parameterSet) || (parameterSet > m_count))
    {
        RaiseInvalidStatus();
    }
    // Set 1 is element 0. Without the check above, set 0 would wrap to a huge index.
    return m_statuses[parameterSet - 1];
}

int32_t ParamSetStatusList::GetParamSetStatus(uint64_t parameterSet)
{
    if (nullptr == m_statuses)
    {
        return DSI::PARAM_SET_ERROR;
    }
    switch (Entry(parameterSet))
    {
    case SQL_PARAM_SUCCESS:
        return DSI::PARAM_SET_SUCCESS;
    case SQL_PARAM_SUCCESS_WITH_INFO:
        return DSI::PARAM_SET_SUCCESS_WITH_INFO;
    case SQL_PARAM_UNUSED:
        return DSI::PARAM_SET_UNUSED;
    case SQL_PARAM_DIAG_UNAVAILABLE:
        return DSI::PARAM_SET_DIAG_UNAVAILABLE;
    case SQL_PARAM_ERROR:
        return DSI::PARAM_SET_ERROR;
    default:
        RaiseInvalidStatus();
    }
}

void ParamSetStatusList::SetParamSetStatus(uint64_t parameterSet, int32_t status)
{
    // Unused and out-of-range sets leave the mark alone: with a count of 5, success for sets 1 to
    // 3 and unused for 4 and 5 give 3.
    if ((DSI::PARAM_SET_UNUSED != status) && (parameterSet <= m_count) && (parameterSet > m_processed))
    {
        m_processed = parameterSet;
    }
    // Once set it stays set, and it is recorded before the return below so that a failure shows
    // even without an array.
    m_hasFailedSet = m_hasFailedSet || (DSI::PARAM_SET_ERROR == status);
    if (nullptr == m_statuses)
    {
        return;
    }
    uint16_t& entry = Entry(parameterSet);
    const uint16_t held = entry;
    switch (status)
    {
    case DSI::PARAM_SET_SUCCESS:
        if ((SQL_PARAM_DIAG_UNAVAILABLE != held) && (SQL_PARAM_ERROR != held) &&
            (SQL_PARAM_SUCCESS_WITH_INFO != held))
        {
            entry = SQL_PARAM_SUCCESS;
        }
        break;
    case DSI::PARAM_SET_SUCCESS_WITH_INFO:
        if ((SQL_PARAM_DIAG_UNAVAILABLE != held) && (SQL_PARAM_ERROR != held))
        {
            entry = SQL_PARAM_SUCCESS_WITH_INFO;
        }
        break;
    case DSI::PARAM_SET_UNUSED:
        // Unused yields to an error alone, so it does replace either kind of success.
        if (SQL_PARAM_ERROR != held)
        {
            entry = SQL_PARAM_UNUSED;
        }
        break;
    case DSI::PARAM_SET_DIAG_UNAVAILABLE:
        if (SQL_PARAM_ERROR != held)
        {
            entry = SQL_PARAM_DIAG_UNAVAILABLE;
        }
        break;
    case DSI::PARAM_SET_ERROR:
        entry = SQL_PARAM_ERROR;
        break;
    default:
        RaiseInvalidStatus();
    }
}

} // namespace ODBC
} // namespace Orvel
