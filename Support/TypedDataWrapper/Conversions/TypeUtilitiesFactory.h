#pragma once

#include "Support/AutoPtr.h"

namespace Orvel {
namespace Support {

class SqlCDataTypeUtilities;
class SqlCTypeMetadataFactory;
class SqlConverterFactory;
class SqlDataFactory;
class SqlDataTypeUtilities;
class SqlTypeMetadataFactory;

// How a data store supplies the six process-wide type services. Start-up asks
// the data-store driver for one, calls each Create once in this order and
// installs the results; a data store with custom types or converters derives
// from it and returns its own subclasses. Each Create gives a new object to
// the caller.
class TypeUtilitiesFactory
{
public:
    TypeUtilitiesFactory() = default;
    virtual ~TypeUtilitiesFactory();

    TypeUtilitiesFactory(const TypeUtilitiesFactory&) = delete;
    TypeUtilitiesFactory& operator=(const TypeUtilitiesFactory&) = delete;

    virtual AutoPtr<SqlConverterFactory> CreateSqlConverterFactory();
    virtual AutoPtr<SqlDataFactory> CreateSqlDataFactory();
    virtual AutoPtr<SqlDataTypeUtilities> CreateSqlDataTypeUtilities();
    virtual AutoPtr<SqlTypeMetadataFactory> CreateSqlTypeMetadataFactory();
    virtual AutoPtr<SqlCDataTypeUtilities> CreateSqlCDataTypeUtilities();
    virtual AutoPtr<SqlCTypeMetadataFactory> CreateSqlCTypeMetadataFactory();
};

} // namespace Support
} // namespace Orvel
