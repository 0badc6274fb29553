/*
 * Supplies derived sources with the next table or procedure entry that passes the catalog, schema
 * and name conditions. The constructor copies the restrictions, TakeFilters may add filters before
 * the listing starts, and MoveToNextEntry pulls names from the metadata helper until one passes
 * both. The three current names are overwritten by each pull and stay valid for GetEntryMetadata
 * until the next one. MoveToNextProcedure builds on this by opening each entry and carrying on
 * after errors.
 */
#include "SQLEngine/DSIExt/Metadata/DSIExtPartiallyFilteredMetadataSource.h"

#include "DSI/DSITypeUtilities.h"
#include "DSI/IMetadataFilter.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/DSIExt/DSIExtProcedure.h"
#include "SQLEngine/DSIExt/DSIExtSqlDataEngine.h"
#include "Support/ILogger.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::DSI;
using namespace Orvel::Support;

namespace {

// A set restriction passes a non-NULL name equal to it without regard to case.
bool PassesRestriction(const orvel_wstring& restriction, const orvel_wstring& name)
{
    // An unset restriction passes every name, a NULL one included. A set one rejects a NULL name
    // before the comparison is reached.
    return restriction.IsNull() || (!name.IsNull() && name.IsEqual(restriction, false));
}

bool PassesFilter(IMetadataFilter* filter, const orvel_wstring& value)
{
    if (nullptr == filter)
    {
        return true;
    }
    SqlData* data = filter->GetFilterData();
    // The filter compares what its own data cell holds, so the value has to be written there
    // before Matches is called.
    DSITypeUtilities::OutputWStringData(value, data, 0, -1);
    return filter->Matches();
}

} // namespace

// The name tag decides both which restriction applies to the entry name and which of the helper's
// lists is read later.
DSIExtPartiallyFilteredMetadataSource::DSIExtPartiallyFilteredMetadataSource(
    const DSIMetadataRestrictions& restrictions, AutoPtr<DSIExtMetadataHelper> metadataHelper,
    DSIMetadataColumnTag nameTag)
    : DSIMetadataSource(restrictions), m_catalogRestriction(GetRestriction(restrictions, TAG_CATALOG_NAME)),
      m_schemaRestriction(GetRestriction(restrictions, TAG_SCHEMA_NAME)),
      m_nameRestriction(GetRestriction(restrictions, nameTag)), m_metadataHelper(std::move(metadataHelper)),
      m_nameTag(nameTag)
{
    if (m_metadataHelper.IsNull())
    {
        throw SEInvalidArgumentException("DSIExtPartiallyFilteredMetadataSource",
                                         "DSIExtPartiallyFilteredMetadataSource", __LINE__);
    }
}

DSIExtPartiallyFilteredMetadataSource::~DSIExtPartiallyFilteredMetadataSource() = default;

void DSIExtPartiallyFilteredMetadataSource::TakeFilters(AutoVector<IMetadataFilter>& filters)
{
    // The loop header does not advance the iterator, because erase already returns the following
    // element; only filters left in place are stepped over.
    for (auto it = filters.begin(); it != filters.end();)
    {
        const int32_t tag = (*it)->GetColumnTag();
        AutoPtr<IMetadataFilter>* slot = (TAG_CATALOG_NAME == tag)  ? &m_catalogFilter
                                         : (TAG_SCHEMA_NAME == tag) ? &m_schemaFilter
                                         : (m_nameTag == tag)       ? &m_nameFilter
                                                                    : nullptr;
        if (nullptr == slot)
        {
            ++it;
            continue;
        }
        // Ownership moves into the slot, so the vector's pointer is cleared before its element is
        // erased. What remains in the vector is for the caller to apply.
        slot->Reset(*it);
        *it = nullptr;
        it = filters.erase(it);
    }
}

bool DSIExtPartiallyFilteredMetadataSource::PassesRestrictions() const
{
    return PassesRestriction(m_catalogRestriction, m_catalogName) &&
           PassesRestriction(m_schemaRestriction, m_schemaName) &&
           PassesRestriction(m_nameRestriction, m_entryName);
}

bool DSIExtPartiallyFilteredMetadataSource::PassesFilters()
{
    return PassesFilter(m_catalogFilter.Get(), m_catalogName) &&
           PassesFilter(m_schemaFilter.Get(), m_schemaName) && PassesFilter(m_nameFilter.Get(), m_entryName);
}

// Loops past rejected entries, so a caller sees either a passing entry or the end of the list.
bool DSIExtPartiallyFilteredMetadataSource::MoveToNextEntry()
{
    for (;;)
    {
        // Stays false for a name tag that is neither tables nor procedures, which makes such a
        // source empty.
        bool found = false;
        if (TAG_TABLE_NAME == m_nameTag)
        {
            found = m_metadataHelper->GetNextTable(m_catalogName, m_schemaName, m_entryName);
        }
        else if (TAG_PROCEDURE_NAME == m_nameTag)
        {
            found = m_metadataHelper->GetNextProcedure(m_catalogName, m_schemaName, m_entryName);
        }
        if (!found)
        {
            return false;
        }
        // Restrictions are tested first, so a rejected entry never has its names written into the
        // filters' cells.
        if (PassesRestrictions() && PassesFilters())
        {
            return true;
        }
    }
}

bool DSIExtPartiallyFilteredMetadataSource::MoveToNextProcedure(DSIExtSqlDataEngine* dataEngine,
                                                                const char* className,
                                                                SharedPtr<DSIExtProcedure>& procedure)
{
    // Failures of the metadata helper itself in a row: past this many it is
    // taken to be stuck on one entry.
    constexpr int32_t MAXIMUM_HELPER_FAILURES = 100;
    int32_t helperFailures = 0;
    for (;;)
    {
        // Tells the catch block which step failed: true while the helper is asked for a name,
        // false once a name was obtained and opening it is under way.
        bool isTakingEntry = true;
        try
        {
            // Cleared on each pass, so that neither the end of the list nor a failed open leaves
            // the caller with the previous procedure.
            procedure = nullptr;
            if (!MoveToNextEntry())
            {
                return false;
            }
            isTakingEntry = false;
            // An entry was obtained, so the helper is making progress and the count of failures in
            // a row starts over.
            helperFailures = 0;
            procedure = dataEngine->OpenProcedure(m_catalogName, m_schemaName, m_entryName);
            return true;
        }
        catch (ErrorException& error)
        {
            ILogger* log = dataEngine->GetStatementLog();
            if (nullptr != log)
            {
                log->LogError("Orvel::SQLEngine", className, "GetNextProcedure", error);
            }
            // Failed opens are not counted, since the next pass moves to another name. Helper
            // failures are: 99 in a row are logged and retried, and the 100th is logged and
            // rethrown.
            if (isTakingEntry && (++helperFailures >= MAXIMUM_HELPER_FAILURES))
            {
                throw;
            }
        }
    }
}

// The return value says whether the tag was answered here, and isMore carries the result of the
// write. When the return value is false, isMore and the data are left untouched.
bool DSIExtPartiallyFilteredMetadataSource::GetEntryMetadata(DSIMetadataColumnTag columnTag, SqlData* data,
                                                             int64_t offset, int64_t maxSize, bool& isMore)
{
    const orvel_wstring* value = (TAG_CATALOG_NAME == columnTag)  ? &m_catalogName
                                 : (TAG_SCHEMA_NAME == columnTag) ? &m_schemaName
                                 : (m_nameTag == columnTag)       ? &m_entryName
                                                                  : nullptr;
    if (nullptr == value)
    {
        return false;
    }
    isMore = DSITypeUtilities::OutputWStringData(*value, data, offset, maxSize);
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
