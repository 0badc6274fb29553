#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

class CQLQueryContext;

// Turns client-library values into the engine's SQL data, and gives the text
// forms of values the SQL side shows as characters.
//
// Every getter's result is checked: a null value, and an empty value of a
// type other than text or blob (which Cassandra reads as null), give SQL
// NULL; a value that does not fit the SQL type raises "CORetrieveFailed"
// (the SQL type code, a reason). Dates, times and timestamps outside the
// range of the engine's records raise "CORetrieveFailed" too. All errors are
// HY000, component 101.
class CassandraValueConverter
{
public:
    // Converts the value (null pointer: NULL) of the CQL type into the output
    // according to sqlType. Character and binary data are written from the
    // byte offset, at most maximum bytes (-1: no limit); true when the value
    // was cut and more of it remains.
    static bool ReadValue(int32_t cqlType, const CassValue* value, int16_t sqlType, Support::SqlData* output,
                          int64_t offset, int64_t maximum);

    // Reads a cell of the context's current row (13.107): in a collection
    // scan an element column (kind 2) reads the current element (for a map
    // the map value when it is the last column, else the key), an index
    // column (kind 3) the element index; any other column the row's cell at
    // the select position (the last CQL column when the position is not below
    // the CQL column count). The SQL type is the context's column record's
    // when it has records, else the output's.
    static bool ReadCell(size_t selectPosition, size_t columnNumber, Support::SqlData* output, int64_t offset,
                         int64_t maximum, CQLQueryContext& context);

    // Text of a value inside a collection, user-defined type or tuple: text
    // types in single quotes, numbers, "true"/"false", blobs in hex,
    // timestamps with nine fraction digits, dates, times, uuids, inets,
    // durations, and nested collections, user-defined types and tuples.
    // Raises "COUnsupportedType" (the code) for a type without a text form.
    static void ElementText(const CassValue* value, size_t maximum, std::string& text);
    // [a, b], {k : v} or {a, b}; when longer than maximum characters it is
    // cut to maximum - 3 characters and "..." appended.
    static void CollectionText(const CassValue* value, size_t maximum, std::string& text);
    // {name: value, ...} for a user-defined type; (a, b) for a tuple.
    static void UserTypeText(const CassValue* value, size_t maximum, std::string& text);
    // The text of a scalar value as a character column shows it: text types
    // as they are (no quotes), every other type as ElementText gives it.
    static void ScalarText(const CassValue* value, size_t maximum, std::string& text);

    // Dotted decimal or IPv6 text; "CORetrieveFailed" for a length other
    // than 4 or 16.
    static std::string InetToText(const CassInet& inet);
    static Support::TDWGuid UuidToGuid(const CassUuid& uuid);
    // Months, days and nanoseconds as Cassandra writes them: "1mo2d3h4m5s6ms7us8ns",
    // a leading "-" for a negative duration, "0s" for zero.
    static std::string DurationToText(int32_t months, int32_t days, int64_t nanoseconds);

    // A big-endian two's-complement integer of at most 30 significant bytes
    // (redundant sign bytes do not count) as an exact numeric at exponent 0;
    // "CONumberOverflow" when larger.
    static Support::TDWExactNumericType VarintToExactNumeric(const uint8_t* bytes, size_t count);

    // Calendar conversions: day 0 and millisecond 0 are 1970-01-01. False
    // when the result leaves the range of the record (years 1 BCE and before
    // are the record's negative years).
    static bool DaysToDate(int64_t days, Support::TDWDate& date);
    static bool MillisecondsToTimestamp(int64_t milliseconds, Support::TDWTimestamp& timestamp);
    // False outside 0 .. 86,399,999,999,999.
    static bool NanosecondsToTime(int64_t nanoseconds, Support::TDWTime& time);
};

} // namespace CassandraODBC
} // namespace Orvel
