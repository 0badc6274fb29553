#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Orvel {
namespace Support {
class SqlTypeMetadata;
}
namespace SQLEngine {
class AELiteral;
}
namespace CassandraODBC {

// A value of a condition the filter handler may send: what kind of SQL value
// it is and its text (UTF-8, the SQL form: digits, yyyy-mm-dd, ...).
struct COConditionValue
{
    enum Kind
    {
        NONE,
        BIT,
        TEXT,
        EXACT,
        APPROXIMATE,
        DATE,
        TIME,
        TIMESTAMP,
        BINARY,
        GUID,
    };

    Kind m_kind = NONE;
    std::string m_text;

    // A literal, negated or not; false for a literal that is not sent
    // (intervals, a negated value that is not a number).
    static bool FromLiteral(const SQLEngine::AELiteral& literal, bool isNegated, COConditionValue& value);
    // A parameter's bound value (its bytes in the type's layout); false for
    // types whose value is not sent (TIME, intervals) and malformed values.
    static bool FromParameter(const Support::SqlTypeMetadata& type, const void* data, uint32_t length,
                              COConditionValue& value);

    // The CQL text of the value compared with a column of the CQL value type
    // (the client library's code); false when Cassandra would not read the
    // value for that type, or would read it otherwise than SQL compares it.
    bool Format(int32_t cqlType, std::string& text) const;
    // The bytes the value, formatted for a column of the CQL value type,
    // takes in a key: a text's or a blob's own; other values count 1 (they
    // are never empty, nor long).
    size_t KeyBytes(int32_t cqlType) const;
};

} // namespace CassandraODBC
} // namespace Orvel
