/*
 * Resolves a column reference against a table's columns in one pass. The constructor fixes the
 * preferred spelling, each offered column is graded against it, and the result is read once all
 * are offered. The matcher refers to the reference it was given, which must outlive it.
 */
#include "SQLEngine/AETree/AEColumnName.h"

#include "SQLEngine/AETree/AEUtils.h"
#include "SQLEngine/AETree/SESqlEngineException.h"
#include "SQLEngine/AETree/SESqlError.h"
#include "SQLEngine/AETree/SEUtils.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AEColumnNameMatcher::AEColumnNameMatcher(const AEColumnName& reference, bool caseSensitive)
    : m_reference(reference), m_preferredName(reference.m_columnName),
      m_isExact(caseSensitive || reference.m_isColumnQuoted)
{
    if (!m_isExact && !m_preferredName.IsNull())
    {
        m_preferredName.ToLower();
    }
}

// Unquoted Total prefers total: a column total grades 2, TOTAL grades 1. Quoted, Total grades 2
// and both others 0.
int32_t AEColumnNameMatcher::Grade(const orvel_wstring& columnName) const
{
    if (columnName.IsNull() || m_preferredName.IsNull())
    {
        return 0;
    }
    if (columnName.IsEqual(m_preferredName, true))
    {
        return 2;
    }
    return (!m_isExact && columnName.IsEqual(m_preferredName, false)) ? 1 : 0;
}

void AEColumnNameMatcher::Offer(const orvel_wstring& columnName, uint16_t columnNumber)
{
    if (m_isPreferredFound)
    {
        return;
    }
    const int32_t grade = Grade(columnName);
    if (2 == grade)
    {
        m_isPreferredFound = true;
        m_foundNumber = columnNumber;
    }
    else if (1 == grade)
    {
        if (0 == m_equalCount)
        {
            m_foundNumber = columnNumber;
        }
        // Counted, not refused at once, because a later column may still be the preferred one:
        // TOTAL, Total, total finds the third.
        ++m_equalCount;
    }
}

bool AEColumnNameMatcher::GetFound(uint16_t& columnNumber) const
{
    if (!m_isPreferredFound && (m_equalCount > 1))
    {
        throw SESqlErrorException(SEUtils::MakeErrorInfo(NonUniqueColRef),
                                  {AEUtils::FormatQualifiedName(m_reference)});
    }
    if (!m_isPreferredFound && (0 == m_equalCount))
    {
        return false;
    }
    // Written on success alone; otherwise the caller's value stays.
    columnNumber = m_foundNumber;
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
