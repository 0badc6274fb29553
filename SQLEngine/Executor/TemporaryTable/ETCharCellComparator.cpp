/*
 * Takes over a collation's comparer and refuses an empty one, so that Compare and GetComparer can
 * dereference it without a test.
 */
#include "SQLEngine/Executor/TemporaryTable/ETCharCellComparator.h"

#include "SQLEngine/AETree/SESqlEngineException.h"

namespace Orvel {
namespace SQLEngine {

ETCharCellComparator::ETCharCellComparator(Support::AutoPtr<DSI::ICollationComparator> comparer)
    : m_comparer(std::move(comparer))
{
    // Tests the member because the parameter has already been moved from.
    if (m_comparer.IsNull())
    {
        throw SEInvalidArgumentException("ETCharCellComparator",
                                         "SQLEngine/Executor/TemporaryTable/ETCharCellComparator.cpp", __LINE__);
    }
}

} // namespace SQLEngine
} // namespace Orvel
