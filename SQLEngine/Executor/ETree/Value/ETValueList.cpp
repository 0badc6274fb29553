/*
 * Applies the open, close, reset and open-test operations to the elements of a value list, one by
 * one in index order.
 */
#include "SQLEngine/Executor/ETree/Value/ETValueList.h"

#include "SQLEngine/Executor/ETree/ETNodeVisitor.h"

namespace Orvel {
namespace SQLEngine {

void ETValueList::Accept(ETNodeVisitor* visitor)
{
    visitor->VisitValueList(this);
}

Support::orvel_wstring ETValueList::GetLogString() const
{
    return Support::orvel_wstring(u"ETValueList");
}

void ETValueList::OpenElements()
{
    // Nothing is rolled back: if an element throws, the ones before it stay open and the ones
    // after it are not reached.
    for (uint64_t i = 0; i < GetChildCount(); ++i)
    {
        GetElement(i)->Open();
    }
}

void ETValueList::CloseElements()
{
    for (uint64_t i = 0; i < GetChildCount(); ++i)
    {
        GetElement(i)->Close();
    }
}

void ETValueList::ResetElements()
{
    for (uint64_t i = 0; i < GetChildCount(); ++i)
    {
        GetElement(i)->Reset();
    }
}

bool ETValueList::AreElementsOpen() const
{
    for (uint64_t i = 0; i < GetChildCount(); ++i)
    {
        if (!GetElement(i)->IsOpen())
        {
            return false;
        }
    }
    // One closed element is enough for false; an empty list counts as open.
    return true;
}

} // namespace SQLEngine
} // namespace Orvel
