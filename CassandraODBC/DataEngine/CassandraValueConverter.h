#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Support/AutoPtr.h"
#include "Support/ErrorException.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TDWDate.h"
#include "Support/TypedDataWrapper/TDWExactNumericType.h"
#include "Support/TypedDataWrapper/TDWGuid.h"
#include "Support/TypedDataWrapper/TDWLongNumber.h"
#include "Support/TypedDataWrapper/TDWTime.h"
#include "Support/TypedDataWrapper/TDWTimestamp.h"
#include "cassandra.h"

namespace Orvel {
namespace CassandraODBC {

class CQLQueryContext;

// What the readers of decimals and varints raise for a number that no exact
// numeric record holds: 22003 "CONumberOverflow" naming the number, with the
// number itself for a holder that takes it whole.
class LongNumberError : public Support::ErrorException
{
public:
    explicit LongNumberError(Support::TDWLongNumber number);
    const Support::TDWLongNumber& GetNumber() const noexcept { return m_number; }

private:
    Support::TDWLongNumber m_number;
};

// Turns client-library values into the engine's SQL data and SQL data into
// statement parameters and collection elements, and gives the text forms of
// values the SQL side shows as characters.
//
// Every getter's result is checked: a null value, and an empty value of a
// type other than text or blob (which Cassandra reads as null), give SQL
// NULL; a value that does not fit the SQL type raises "CORetrieveFailed"
// (the SQL type code, a reason). Dates, times and timestamps outside the
// range of the engine's records raise "CORetrieveFailed" too. All errors are
// HY000, component 101.
//
// Writing checks every client call: a refusal raises "COBindFailed" (the
// library's code, a reason). A value that Cassandra cannot hold is refused,
// never wrapped or cut: "COConvertFailed" (the SQL type code, a reason),
// "CONumericTruncationError", "CODateConversionError" (the date) or
// "COTimestampConversionError" (the timestamp).
class CassandraValueConverter
{
public:
    // Converts the value (null pointer: NULL) of the CQL type into the output
    // according to sqlType. Character and binary data are written from the
    // byte offset, at most maximum bytes (-1: no limit); true when the value
    // was cut and more of it remains.
    static bool ReadValue(int32_t cqlType, const CassValue* value, int16_t sqlType, Support::SqlData* output,
                          int64_t offset, int64_t maximum);
    // The two halves of ReadValue. Character and binary SQL types: the
    // value's bytes (UTF-8 text for the character types), which are the
    // client library's own or the scratch text made for collections, user
    // types, tuples and other types, always whole as text is (never cut to
    // the column's described length). Every other SQL type: its value
    // record, written to record. Both answer false for NULL and raise as
    // ReadValue does.
    static bool IsByteSqlType(int16_t sqlType);
    static bool ReadBytes(int32_t cqlType, const CassValue* value, int16_t sqlType, const void*& bytes,
                          size_t& size, std::string& scratch);
    // True when ReadBytes hands over every non-null value of the CQL type as
    // the client's own bytes of it (what cass_value_get_bytes gives), for
    // values of at most 2^32 - 1 bytes.
    static bool IsOwnBytes(int32_t cqlType, int16_t sqlType);
    static bool ReadRecord(const CassValue* value, int16_t sqlType, void* record);
    // The size of the value record of a SQL type; 0 for the byte types and
    // the types without a record.
    static size_t RecordSize(int16_t sqlType);
    // No record is larger.
    static constexpr size_t MAX_RECORD_SIZE = 40;
    // ReadRecord over the values of one column of the CQL type valueType, as
    // cass_iterator_get_columns_bytes gives them (size -1 for null), into
    // consecutive records of RecordSize(sqlType) bytes: lengths[row]
    // receives the record size, or BULK_NULL_LENGTH for NULL and for a value
    // that cannot be read, whose error goes to failures with its row.
    typedef std::vector<std::pair<size_t, Support::ErrorException>> RecordFailures;
    static void ReadRecords(int32_t valueType, const uint8_t* const* values, const int32_t* sizes, size_t rows,
                            int16_t sqlType, unsigned char* records, int64_t* lengths, RecordFailures& failures);

    // Reads a cell of the context's current row: in a collection
    // scan an element column (kind 2) reads the current element (for a map
    // the map value when it is the last column, else the key), an index
    // column (kind 3) the element index; any other column the row's cell at
    // the select position (the last CQL column when the position is not below
    // the CQL column count). The SQL type is the context's column record's
    // when it has records, else the output's.
    static bool ReadCell(size_t selectPosition, size_t columnNumber, Support::SqlData* output, int64_t offset,
                         int64_t maximum, CQLQueryContext& context);

    // What reading a cell into a SQL type takes, derived from the type once:
    // a result set that reads the same columns row after row keeps one per
    // column. A plan made by default is PlanCell(0).
    struct CellPlan
    {
        enum Form : uint8_t
        {
            RECORD,   // a value record, read by m_readRecord (none: "Unmatched SQL type")
            BINARY,   // the value's bytes
            CHARACTER // UTF-8 text
        };
        int16_t m_sqlType = 0;
        Form m_form = RECORD;
        // The size of the record m_readRecord writes (RecordSize).
        uint8_t m_recordSize = 0;
        bool (*m_readRecord)(int32_t valueType, const uint8_t* bytes, size_t size, void* record) = nullptr;
        // PeekCellRecord of a cell of cass_row_get_cells' array (cell: as
        // cass_cell_value gives it) with m_readRecord's work inlined, writing
        // into buffer: record receives buffer, or null for NULL. Set with
        // m_readRecord.
        bool (*m_peekCell)(const void* cell, void* buffer, const void*& record, int64_t& size) = nullptr;
    };
    static CellPlan PlanCell(int16_t sqlType);
    // ReadRowCell's road for what it does not read inline (cell: the row's
    // cell as cass_row_get_column_bytes gave it with its type and bytes).
    static bool ReadGivenCell(const CassRow* row, const CassValue* cell, int32_t valueType, const uint8_t* bytes,
                              int32_t size, const CellPlan& plan, Support::SqlData* output, int64_t offset,
                              int64_t maximum);
    // ReadCell of the row's cell at the position (the row null: "There is no
    // current row") read as the plan, made for the output's SQL type, says:
    // a column without a column record outside a collection scan.
    // Inline: a record the plan has a reader for.
    static bool ReadRowCell(const CassRow* row, size_t position, const CellPlan& plan, Support::SqlData* output,
                            int64_t offset, int64_t maximum)
    {
        CassValueType valueType = CASS_VALUE_TYPE_UNKNOWN;
        const cass_byte_t* bytes = nullptr;
        cass_int32_t size = -1;
        const CassValue* cell =
            (nullptr == row) ? nullptr : cass_row_get_column_bytes(row, position, &valueType, &bytes, &size);
        if ((nullptr != cell) && (nullptr != plan.m_readRecord))
        {
            output->SetNull(!((0 <= size) && plan.m_readRecord(valueType, bytes, static_cast<size_t>(size),
                                                               output->GetBuffer())));
            return false;
        }
        return ReadGivenCell(row, cell, valueType, bytes, size, plan, output, offset, maximum);
    }

    // ReadRowCell's read of a record the plan has a reader for, without an
    // output: the record it would write goes to record (room for
    // plan.m_recordSize bytes), size receives that size, or -1 for NULL.
    // False, with nothing raised, for what only ReadRowCell reads: no row,
    // no cell at the position, no reader, a value the reader refuses (it then
    // raises there as ever).
    // Inline: the read of every fixed-size cell a whole read converts.
    static bool PeekRowRecord(const CassRow* row, size_t position, const CellPlan& plan, void* record,
                              int64_t& size)
    {
        CassValueType valueType = CASS_VALUE_TYPE_UNKNOWN;
        const cass_byte_t* bytes = nullptr;
        cass_int32_t cellSize = -1;
        return (nullptr != row) && (nullptr != plan.m_readRecord) &&
               (nullptr != cass_row_get_column_bytes(row, position, &valueType, &bytes, &cellSize)) &&
               PeekCellRecord(valueType, bytes, cellSize, plan, record, size);
    }
    // PeekRowRecord of a row's cell as cass_row_get_column_bytes gives it.
    static bool PeekCellRecord(int32_t valueType, const uint8_t* bytes, int32_t cellSize, const CellPlan& plan,
                               void* record, int64_t& size)
    {
        if (nullptr == plan.m_readRecord)
        {
            return false;
        }
        if (cellSize < 0)
        {
            size = -1;
            return true;
        }
        try
        {
            size = plan.m_readRecord(valueType, bytes, static_cast<size_t>(cellSize), record) ? plan.m_recordSize
                                                                                               : -1;
        }
        catch (const Support::ErrorException&)
        {
            return false;
        }
        return true;
    }

    // ReadRowCell's whole cell for a character or binary plan without an
    // output: the bytes it would write into an output of the metadata's type
    // (character data only for a UTF-8 or unset encoding), the client's own
    // or, for a list or set of integers, its text made in text (at its
    // start: a short one is written over what text held); size -1 for NULL. False, with nothing raised, for what only
    // ReadRowCell reads (no row, records, other values and encodings).
    static bool PeekRowCell(const CassRow* row, size_t position, const CellPlan& plan,
                            const Support::SqlTypeMetadata& metadata, std::string& text, const void*& bytes,
                            int64_t& size);
    // Whether PeekRowCell may serve the plan: character and binary plans,
    // character data only for a UTF-8 or unset encoding (another goes into
    // a holder transcoded).
    static bool IsPeekable(const CellPlan& plan, const Support::SqlTypeMetadata& metadata)
    {
        return (CellPlan::RECORD != plan.m_form) &&
               ((CellPlan::CHARACTER != plan.m_form) || (Support::ENC_UTF8 == metadata.m_encoding) ||
                (Support::ENC_UNSET == metadata.m_encoding));
    }
    // PeekGivenCell of a value (cellSize >= 0) the plan takes as its bytes:
    // binary plans, text types. False, with nothing given, for any other.
    static bool PeekTextOrBinaryCell(int32_t valueType, const uint8_t* cellBytes, int32_t cellSize,
                                     const CellPlan& plan, const void*& bytes, int64_t& size)
    {
        if ((0 <= cellSize) && ((CellPlan::BINARY == plan.m_form) || (CASS_VALUE_TYPE_ASCII == valueType) ||
                                (CASS_VALUE_TYPE_TEXT == valueType) || (CASS_VALUE_TYPE_VARCHAR == valueType)))
        {
            bytes = cellBytes;
            size = (nullptr == cellBytes) ? -1 : cellSize;
            return true;
        }
        return false;
    }
    // PeekRowCell of a row's cell as cass_row_get_column_bytes gives it
    // (cell null: the row has no such cell), for a plan IsPeekable serves.
    // Inline: NULL, text and binary cells; a list or set goes to
    // PeekCollectionText.
    static bool PeekGivenCell(const CassValue* cell, int32_t valueType, const uint8_t* cellBytes, int32_t cellSize,
                              const CellPlan& plan, std::string& text, const void*& bytes, int64_t& size)
    {
        // As ReadGivenValue: no value, no size and (in the holder's writers)
        // no bytes are NULL.
        if ((nullptr == cell) || (cellSize < 0))
        {
            bytes = nullptr;
            size = -1;
            return true;
        }
        if (PeekTextOrBinaryCell(valueType, cellBytes, cellSize, plan, bytes, size))
        {
            return true;
        }
        return PeekCollectionText(cell, valueType, cellBytes, cellSize, text, bytes, size);
    }

    // The maximum of the text functions below that keeps a value's text
    // whole: a column's text is delivered whole whatever length describes it.
    static constexpr size_t WHOLE_TEXT = std::numeric_limits<size_t>::max();

    // Text of a value inside a collection, user-defined type or tuple: text
    // types in single quotes, numbers, "true"/"false", blobs in hex,
    // timestamps with nine fraction digits, dates, times, uuids, inets,
    // durations, and nested collections, user-defined types and tuples.
    // Raises "COUnsupportedType" (the code) for a type without a text form.
    static void ElementText(const CassValue* value, size_t maximum, std::string& text);
    // [a, b], {k : v} or {a, b}; when longer than maximum characters it is
    // cut to maximum - 3 characters and "..." appended.
    static void CollectionText(const CassValue* value, size_t maximum, std::string& text);
    // True for a list or set of an integer type: CollectionText then writes
    // the text of such a value with IntegerCollectionText.
    static bool IsIntegerCollection(const CassValue* value);
    // Appends the text of a list or set (the collection type) of integers
    // (the element type) from the value's bytes; false, with the text as it
    // was, for bytes the element iterator has to read (a malformed value).
    static bool IntegerCollectionText(int32_t collectionType, int32_t elementType, const uint8_t* bytes,
                                      size_t size, size_t maximum, std::string& text);
    // {name: value, ...} for a user-defined type; (a, b) for a tuple.
    static void UserTypeText(const CassValue* value, size_t maximum, std::string& text);
    // The text of a scalar value as a character column shows it: text types
    // as they are (no quotes), every other type as ElementText gives it.
    static void ScalarText(const CassValue* value, size_t maximum, std::string& text);

    // read(), a read of a cell into the output that answers as ReadCell: a
    // number no record holds goes whole into an output that takes it
    // (SqlData::SetLongNumber), which is then not NULL; into any other the
    // error goes on.
    template <typename Read> static bool KeepingLongNumbers(Support::SqlData* output, const Read& read)
    {
        try
        {
            return read();
        }
        catch (const LongNumberError& error)
        {
            if (!output->SetLongNumber(error.GetNumber()))
            {
                throw;
            }
            output->SetNull(false);
            return false;
        }
    }

    // A copy of the value in a holder of its own (same type, null flag, tag,
    // bytes and length), for values kept beyond the engine's row.
    static Support::AutoPtr<Support::SqlData> CopyValue(const Support::SqlData& value);

    // Binds the value (null pointer: NULL) to the context's statement at the
    // parameter index or, without a context, appends it to the collection,
    // as its SQL type says. Character data goes by the column's custom type
    // code: uuid and timeuuid text is parsed as a GUID (the parser's error
    // when it is none), inet text by TextToInet, any other text is bound as
    // it is once it has been checked to be well-formed UTF-8. A collection
    // takes no NULL element.
    static void BindValue(const Support::SqlData* value, CQLQueryContext* context, size_t index,
                          CassCollection* collection);
    // Reads a text value as BindValue would, binding nothing: text the bind
    // would refuse (no well-formed UTF-8, uuid or inet address) fails alike.
    static void CheckText(const Support::SqlData* value);
    // The bytes a non-NULL value of the engine takes as a partition-key
    // value of the Cassandra type, and whether that type holds it at all
    // (false: text not ASCII for ascii, a uuid of another version for
    // timeuuid, a timestamp not a whole millisecond).
    static bool MeasureKeyValue(int32_t valueType, const Support::SqlData& value, size_t& bytes);

    // Dotted decimal or IPv6 text; "CORetrieveFailed" for a length other
    // than 4 or 16.
    static std::string InetToText(const CassInet& inet);
    // Dotted decimal IPv4 or IPv6 text (no port, no scope); "COConvertFailed"
    // ("16", a reason) for any other text.
    static CassInet TextToInet(const std::string& text);
    static Support::TDWGuid UuidToGuid(const CassUuid& uuid);
    static CassUuid GuidToUuid(const Support::TDWGuid& guid);
    // Months, days and nanoseconds as Cassandra writes them: "1mo2d3h4m5s6ms7us8ns",
    // a leading "-" for a negative duration, "0s" for zero.
    static std::string DurationToText(int32_t months, int32_t days, int64_t nanoseconds);

    // A big-endian two's-complement integer of at most 30 significant bytes
    // (redundant sign bytes do not count) as an exact numeric at exponent 0;
    // LongNumberError when larger.
    static Support::TDWExactNumericType VarintToExactNumeric(const uint8_t* bytes, size_t count);
    // The mantissa as the shortest big-endian two's-complement integer. With
    // fractions allowed the exponent is left to the caller (a decimal's scale
    // is its negation); without, the value is brought to exponent 0 exactly:
    // "CONumericTruncationError" when it has a fraction, "COConvertFailed"
    // when the record is not a usable one or the value grows beyond it.
    static std::vector<uint8_t> ExactNumericToVarint(const Support::TDWExactNumericType& value,
                                                     bool isFractionAllowed);

    // Calendar conversions: day 0 and millisecond 0 are 1970-01-01. False
    // when the result leaves the range of the record (years 1 BCE and before
    // are the record's negative years).
    static bool DaysToDate(int64_t days, Support::TDWDate& date);
    static bool MillisecondsToTimestamp(int64_t milliseconds, Support::TDWTimestamp& timestamp);
    // False outside 0 .. 86,399,999,999,999.
    static bool NanosecondsToTime(int64_t nanoseconds, Support::TDWTime& time);
    // The inverses, exact for every valid record (negative years too, as
    // DaysToDate gives them). False for an invalid date or timestamp.
    static bool DateToDays(const Support::TDWDate& date, int64_t& days);
    // Sub-millisecond digits are dropped: Cassandra keeps milliseconds.
    static bool TimestampToMilliseconds(const Support::TDWTimestamp& timestamp, int64_t& milliseconds);
    // Nanoseconds since midnight; false for an invalid time or one past the
    // day's end (a leap second at 23:59).
    static bool TimeToNanoseconds(const Support::TDWTime& time, int64_t& nanoseconds);

private:
    // PlanCell's work, for a type not planned before.
    static CellPlan MakeCellPlan(int16_t sqlType);
    // PeekGivenCell's whole text of a list or set of integers (any other
    // value: false), made in text.
    static bool PeekCollectionText(const CassValue* cell, int32_t valueType, const uint8_t* cellBytes,
                                   int32_t cellSize, std::string& text, const void*& bytes, int64_t& size);
};

} // namespace CassandraODBC
} // namespace Orvel
