#pragma once

#include <cstdint>
#include <map>

namespace Orvel {
namespace ODBC {

// The process-wide constant tables of the ODBC layer: for each attribute id
// and SQLGetInfo information type, the kind of value it carries (an
// AttributeData tag), how the attribute stores handle it, and the data
// store's property key under which the driver, environment or connection
// keeps it. Built on first use, never changed, read without locks.
//
// Lookups that miss answer false and never raise.
class AttributeKeyMaps
{
public:
    // Statement attributes.
    static bool FindStatementAttributeType(int32_t attribute, int32_t& type);
    // The kind of a statement attribute; "UnknownAttribute" (HY000) for an id
    // outside the statement table.
    static int32_t GetAttributeValueType(int32_t attribute);
    static bool IsStatementAttribute(int32_t attribute);
    // Kept and validated by the statement store itself.
    static bool IsOwnStoredStatementAttribute(int32_t attribute);
    // Kept by the data store and copied from the connection to new statements.
    static bool IsInheritedStatementAttribute(int32_t attribute);
    static bool IsReadOnlyStatementAttribute(int32_t attribute);
    static bool IsDescriptorFieldAttribute(int32_t attribute);
    static bool IsDescriptorHandleAttribute(int32_t attribute);
    // The values the statement stores accept: the cursor is always
    // forward-only, read-only, insensitive (or unspecified), non-scrollable
    // and without bookmarks. Any value for the other attributes.
    static bool IsValidStatementValue(int32_t attribute, uint64_t value);
    // A value ODBC defines for a cursor attribute that the driver cannot
    // honour: the driver keeps its own and answers 01S02 (any value for the
    // cursor type).
    static bool IsSubstitutedStatementValue(int32_t attribute, uint64_t value);
    // The default of an own-stored statement attribute (an unsigned native
    // integer); "ObtainDefaultStmtAttrValueFailed" (HY000) for any other.
    static uint64_t GetStatementDefault(int32_t attribute);

    // Connection attributes.
    static bool FindConnectionAttributeType(int32_t attribute, int32_t& type);
    // Kept in the connection store: 4, 117 and 10014.
    static bool IsOwnStoredConnectionAttribute(int32_t attribute);
    static bool IsReadOnlyConnectionAttribute(int32_t attribute);
    static bool FindConnectionAttributeKey(int32_t attribute, int32_t& key);

    // Environment attributes: each store takes its own copy of the kinds.
    static std::map<int32_t, int32_t> GetEnvironmentAttributeTypes();
    static bool FindEnvironmentAttributeKey(int32_t attribute, int32_t& key);

    // Information types, looked up in this order: driver, environment,
    // connection; the rest are the connection's own values.
    static bool FindDriverInfoKey(uint16_t infoType, int32_t& key);
    static bool FindEnvironmentInfoKey(uint16_t infoType, int32_t& key);
    static bool FindConnectionInfoKey(uint16_t infoType, int32_t& key);
    // The kind of an information value; "InvalidGetInfoField" (HY000) for a
    // type that has none.
    static int32_t GetInfoValueKind(uint16_t infoType);
    static bool FindInfoValueKind(uint16_t infoType, int32_t& kind);
};

} // namespace ODBC
} // namespace Orvel
