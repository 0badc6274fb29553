/*
 * Gives quantified comparison nodes their log text and their visitor dispatch. Both GetLogString
 * overrides pass their own class name to the shared MakeLogString, which appends the word for the
 * stored quantifier. The character variant thus differs only in that name and in the visitor
 * operation its Accept reaches.
 */
#include "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void ETQuantifiedComparison::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitQuantifiedComparison(this);
}

Support::orvel_wstring ETQuantifiedComparison::MakeLogString(const char16_t* className,
                                                             const char* sourceUnit) const
{
    switch (m_quantifier)
    {
    case ET_QUANTIFIER_ALL:
        return Support::orvel_wstring(className) + Support::orvel_wstring(u" ALL");
    case ET_QUANTIFIER_ANY:
        return Support::orvel_wstring(className) + Support::orvel_wstring(u" ANY");
    default:
        // RaiseInvalidArgument is [[noreturn]], so no return follows the switch. The quantifier is
        // stored as a plain int32_t, so a code such as 2 ends up here.
        RaiseInvalidArgument("GetLogString", sourceUnit, __LINE__);
    }
}

Support::orvel_wstring ETQuantifiedComparison::GetLogString() const
{
    return MakeLogString(u"ETQuantifiedComparison",
                         "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.cpp");
}

void ETCharQuantifiedComparison::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitCharQuantifiedComparison(this);
}

Support::orvel_wstring ETCharQuantifiedComparison::GetLogString() const
{
    return MakeLogString(u"ETCharQuantifiedComparison",
                         "SQLEngine/Executor/ETree/Boolean/ETQuantifiedComparison.cpp");
}

} // namespace SQLEngine
} // namespace Orvel
