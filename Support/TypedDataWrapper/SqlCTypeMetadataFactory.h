#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"

namespace Orvel {
namespace Support {

// Makes C type metadata with the defaults of an ODBC C type code, and resets
// existing metadata to the defaults of its code. Codes from 0x4000 up are
// custom C types, served by a data store that overrides the two hooks; the
// default hooks raise. Stateless: the installed instance is shared by all
// threads.
class SqlCTypeMetadataFactory
{
public:
    SqlCTypeMetadataFactory() = default;
    virtual ~SqlCTypeMetadataFactory();

    SqlCTypeMetadataFactory(const SqlCTypeMetadataFactory&) = delete;
    SqlCTypeMetadataFactory& operator=(const SqlCTypeMetadataFactory&) = delete;

    // Hook 1: sets custom metadata to its defaults. Raises
    // InvalidOperationException "InvalidOperation" here.
    virtual void ResetCustomTypeDefaults(SqlCTypeMetadata& metadata);
    // Hook 2: new metadata of a custom C type. Raises "InvalidOperation" here.
    virtual AutoPtr<SqlCTypeMetadata> CreateNewCustomSqlCTypeMetadata(int16_t cType);

    // New metadata of an ODBC C type code, owned by the caller. A code the
    // factory does not serve raises InvalidArgumentException
    // "InvalidArgumentParam" ("io_typeMetadata"); custom codes go to the hooks.
    AutoPtr<SqlCTypeMetadata> MakeNewSqlCTypeMetadata(int16_t cType);

    // Makes the metadata what MakeNewSqlCTypeMetadata makes for the code, in
    // place: a buffer that changes its C type at every call allocates
    // nothing. False, with the metadata unchanged, when either code is in
    // the custom range (custom metadata may be another class).
    bool RetypeSqlCTypeMetadata(SqlCTypeMetadata& metadata, int16_t cType);

    // Sets the metadata to the defaults of its own C type code; the buffer
    // length (m_octetLength) and the creation flags are left as they are.
    void ResetTypeDefaults(SqlCTypeMetadata& metadata);

    // The installed instance; a default one until start-up installs one.
    static SqlCTypeMetadataFactory* GetInstance();
    // Installs an instance (start-up only, under the start-up lock), deleting
    // the one installed before; null goes back to the default.
    static void SetInstance(AutoPtr<SqlCTypeMetadataFactory> instance);
};

} // namespace Support
} // namespace Orvel
