#pragma once

#include <cstdint>
#include <cstring>

#include "DSI/ICollation.h"
#include "SQLEngine/Executor/TemporaryTable/ICellComparator.h"
#include "Support/AutoPtr.h"
#include "Support/SharedPtr.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// Orders two fixed cells holding values of type Value: the value records of
// the data types, read without alignment. The order is the value type's,
// made a strict weak order where the type has NaN (NaN equals NaN and
// follows every number). Instantiated for the 24 value types in
// ETCellComparatorT.cpp only.
template <typename Value> class ETCellComparatorT : public ICellComparator
{
public:
    int32_t Compare(const void* left, int32_t, const void* right, int32_t) override
    {
        Value leftValue;
        Value rightValue;
        std::memcpy(static_cast<void*>(&leftValue), left, sizeof(Value));
        std::memcpy(static_cast<void*>(&rightValue), right, sizeof(Value));
        return CompareValues(leftValue, rightValue);
    }

    // -1, 0 or 1.
    static int32_t CompareValues(const Value& left, const Value& right);
};

// The engine's comparator for values of the metadata's SQL type: character
// types compare through the collation's comparer for the type's encoding
// (ETTrimCharCellComparator for index keys, ETCharCellComparator otherwise).
// SESqlErrorException "InvalidSqlDataType" (HY004; the type's name) for a
// type without one.
Support::AutoPtr<ICellComparator> MakeBuiltInCellComparator(const Support::SqlTypeMetadata& metadata,
                                                             Support::SharedPtr<DSI::ICollation> collation,
                                                             bool isIndexKey);

} // namespace SQLEngine
} // namespace Orvel
