/*
 * Answers the result-type questions for comparison, IN, LIKE, arithmetic, union and custom
 * operations with a null pointer. The parameters are unnamed because none is read, so the answer
 * is the same for all operand types. Nothing is allocated and no state is kept; a caller must test
 * the pointer before using it.
 */
#include "SQLEngine/DSIExt/DSIExtCoercionHandler.h"

namespace Orvel {
namespace SQLEngine {

using Support::AutoPtr;
using Support::SqlTypeMetadata;

AutoPtr<SqlTypeMetadata>
DSIExtCoercionHandler::GetComparisonResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*, uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

// The right side is a list here, hence the vectors; as they are not read, empty ones or ones of
// different sizes change nothing.
AutoPtr<SqlTypeMetadata>
DSIExtCoercionHandler::GetInPredicateResultMetadata(SqlTypeMetadata*, const std::vector<SqlTypeMetadata*>&,
                                                    uint64_t, const std::vector<uint64_t>&)
{
    return AutoPtr<SqlTypeMetadata>();
}

AutoPtr<SqlTypeMetadata> DSIExtCoercionHandler::GetLikeResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*,
                                                                      uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

// Null even when both operands have the same type: INTEGER divided by INTEGER yields no metadata
// here, not INTEGER.
AutoPtr<SqlTypeMetadata> DSIExtCoercionHandler::GetDivideResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*,
                                                                        uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

AutoPtr<SqlTypeMetadata> DSIExtCoercionHandler::GetSubtractResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*,
                                                                          uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

AutoPtr<SqlTypeMetadata> DSIExtCoercionHandler::GetMultiplyResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*,
                                                                          uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

AutoPtr<SqlTypeMetadata> DSIExtCoercionHandler::GetAddResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*,
                                                                     uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

AutoPtr<SqlTypeMetadata> DSIExtCoercionHandler::GetUnionResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*,
                                                                       uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

// Custom operations get the same null answer as the built-in ones, so no type is chosen for them
// here.
AutoPtr<SqlTypeMetadata> DSIExtCoercionHandler::GetCustomResultMetadata(SqlTypeMetadata*, SqlTypeMetadata*,
                                                                        uint64_t, uint64_t)
{
    return AutoPtr<SqlTypeMetadata>();
}

} // namespace SQLEngine
} // namespace Orvel
