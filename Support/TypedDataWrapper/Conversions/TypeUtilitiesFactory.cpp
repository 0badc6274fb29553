/*
 * Builds the default factory and utility objects for SQL and C data types and their converters.
 * Each method makes a new object per call and keeps no reference to it, so calls share no state
 * here and may come in any order.
 */
#include "Support/TypedDataWrapper/Conversions/TypeUtilitiesFactory.h"

#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/SqlCDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace Support {

// Defaulted outside the class, so the destructor is not inline and its users link to this one
// definition.
TypeUtilitiesFactory::~TypeUtilitiesFactory() = default;

// Two calls give two separate objects. An exception from the allocation or the constructor is not
// caught here and reaches the caller.
AutoPtr<SqlConverterFactory> TypeUtilitiesFactory::CreateSqlConverterFactory()
{
    return AutoPtr<SqlConverterFactory>(new SqlConverterFactory());
}

AutoPtr<SqlDataFactory> TypeUtilitiesFactory::CreateSqlDataFactory()
{
    return AutoPtr<SqlDataFactory>(new SqlDataFactory());
}

AutoPtr<SqlDataTypeUtilities> TypeUtilitiesFactory::CreateSqlDataTypeUtilities()
{
    return AutoPtr<SqlDataTypeUtilities>(new SqlDataTypeUtilities());
}

AutoPtr<SqlTypeMetadataFactory> TypeUtilitiesFactory::CreateSqlTypeMetadataFactory()
{
    return AutoPtr<SqlTypeMetadataFactory>(new SqlTypeMetadataFactory());
}

AutoPtr<SqlCDataTypeUtilities> TypeUtilitiesFactory::CreateSqlCDataTypeUtilities()
{
    return AutoPtr<SqlCDataTypeUtilities>(new SqlCDataTypeUtilities());
}

AutoPtr<SqlCTypeMetadataFactory> TypeUtilitiesFactory::CreateSqlCTypeMetadataFactory()
{
    return AutoPtr<SqlCTypeMetadataFactory>(new SqlCTypeMetadataFactory());
}

} // namespace Support
} // namespace Orvel
