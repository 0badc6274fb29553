#pragma once

#include "DSI/ICollationComparator.h"
#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "Support/AutoPtr.h"

namespace Orvel {
namespace SQLEngine {

// Character cells compared by a collation's comparer for their encoding; its
// answer passes through unchanged.
class ETCharCellComparator : public ICellComparator
{
public:
    // Takes the comparer; SEInvalidArgumentException for none.
    explicit ETCharCellComparator(Support::AutoPtr<DSI::ICollationComparator> comparer);

    int32_t Compare(const void* left, int32_t leftLength, const void* right, int32_t rightLength) override
    {
        return m_comparer->Compare(left, leftLength, right, rightLength);
    }

    const DSI::ICollationComparator& GetComparer() const noexcept { return *m_comparer; }
    DSI::ICollationComparator& GetComparer() noexcept { return *m_comparer; }

private:
    Support::AutoPtr<DSI::ICollationComparator> m_comparer;
};

// The comparator of character index keys; it orders as ETCharCellComparator.
class ETTrimCharCellComparator : public ETCharCellComparator
{
public:
    using ETCharCellComparator::ETCharCellComparator;
};

} // namespace SQLEngine
} // namespace Orvel
