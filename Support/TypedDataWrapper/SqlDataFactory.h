#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/SqlData.h"

namespace Orvel {
namespace Support {

class SqlTypeMetadata;

// Makes the value holder of a type: a fixed-length holder for numbers, bits,
// dates, times, timestamps, intervals and GUIDs; for character and binary
// types an owned growing buffer, or an attached one when the metadata says
// values live in a caller's buffer. A data store with custom types overrides
// the hook. Stateless: the installed instance is shared by all threads.
class SqlDataFactory
{
public:
    SqlDataFactory() = default;
    virtual ~SqlDataFactory();

    SqlDataFactory(const SqlDataFactory&) = delete;
    SqlDataFactory& operator=(const SqlDataFactory&) = delete;

    // Hook: the holder of a custom type, or null for the standard holders.
    virtual AutoPtr<SqlData> CreateNewCustomSqlData(const SqlTypeMetadata* metadata);

    // A new holder owned by the caller; it refers to the metadata without
    // owning it, so the caller keeps the metadata alive at least as long.
    // Throws SupportException "SQLTDWTypeNotSupported" (the id) for a type id
    // outside the SQL ids, and InvalidArgumentException for no metadata.
    AutoPtr<SqlData> MakeNewSqlData(SqlTypeMetadata* metadata);

    // The installed instance; a default one until start-up installs one.
    static SqlDataFactory* GetInstance();
    // Installs an instance (start-up only, under the start-up lock), deleting
    // the one installed before; null goes back to the default.
    static void SetInstance(AutoPtr<SqlDataFactory> instance);
};

} // namespace Support
} // namespace Orvel
