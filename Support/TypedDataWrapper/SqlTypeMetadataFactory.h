#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace Support {

// Makes SQL type metadata with the defaults of an ODBC SQL type, and re-types
// existing metadata. A data store with custom types derives from it and
// overrides the three hooks; the defaults decline. Stateless: the installed
// instance is shared by all threads.
class SqlTypeMetadataFactory
{
public:
    SqlTypeMetadataFactory() = default;
    virtual ~SqlTypeMetadataFactory();

    SqlTypeMetadataFactory(const SqlTypeMetadataFactory&) = delete;
    SqlTypeMetadataFactory& operator=(const SqlTypeMetadataFactory&) = delete;

    // Hook 1: metadata of a custom type, or null to use the standard set-up.
    virtual AutoPtr<SqlTypeMetadata> CreateNewCustomSqlTypeMetadata(int16_t sqlType, bool isUnsigned,
                                                                    int32_t usesAttachedBuffer);
    // Hook 2: re-types metadata to a custom type; false to decline. The ODBC
    // layer offers a type change here before calling ResetTypeDefaults.
    virtual bool ResetCustomTypeDefaults(int16_t sqlType, SqlTypeMetadata& metadata);
    // Hook 3: applies a change of signedness to a custom type; false to decline.
    virtual bool SetCustomUnsigned(SqlTypeMetadata& metadata, bool isUnsigned);

    // New metadata of an ODBC SQL type code, owned by the caller: hook 1's
    // result when it gives one, else the standard defaults. Code 0 gives the
    // metadata of no type. Throws SupportException "SQLTypeNotSupported"
    // (type name, code) for a code it does not serve.
    AutoPtr<SqlTypeMetadata> MakeNewSqlTypeMetadata(int16_t sqlType, bool isUnsigned,
                                                    int32_t usesAttachedBuffer);

    // Re-types existing metadata to the defaults of another code, keeping its
    // length, precision and scale where they apply to the new type. Throws
    // "SQLTypeNotSupported" for a code it does not serve and for code 0; the
    // metadata is unchanged when it throws.
    void ResetTypeDefaults(int16_t sqlType, SqlTypeMetadata& metadata);

    // Sets the signedness and, for the four integer types, the signed or
    // unsigned id, local type name and sizes that go with it.
    static void ApplySignedness(SqlTypeMetadata& metadata, bool isUnsigned);

    // The database's encodings of character data (CHAR) and wide character
    // data (WCHAR), set once by the ODBC layer's driver initialisation; 0
    // until then. New metadata of the wide character types takes the WCHAR
    // encoding, every other type the CHAR encoding.
    static void SetDatabaseCharEncoding(EncodingType encoding) noexcept;
    static void SetDatabaseWCharEncoding(EncodingType encoding) noexcept;
    static EncodingType GetDatabaseCharEncoding() noexcept;
    static EncodingType GetDatabaseWCharEncoding() noexcept;

    // The installed instance; a default one until start-up installs one.
    static SqlTypeMetadataFactory* GetInstance();
    // Installs an instance (start-up only, under the start-up lock), deleting
    // the one installed before; null goes back to the default.
    static void SetInstance(AutoPtr<SqlTypeMetadataFactory> instance);

private:
    // Sets the metadata to the defaults of the code; throws
    // "SQLTypeNotSupported" for a code it does not serve.
    void SetupSqlTypeMetadata(SqlTypeMetadata& metadata, int16_t sqlType, bool isUnsigned,
                              int32_t usesAttachedBuffer);
};

} // namespace Support
} // namespace Orvel
