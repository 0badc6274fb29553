#pragma once

#include <cstdint>
#include <cstring>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

namespace Orvel {
namespace DSI {
class IConnection;
} // namespace DSI

namespace Support {

// What a row's length slot holds after its value step.
enum BulkSlotRule : int32_t
{
    BULK_SLOT_BODY = 0,     // the length the body gives
    BULK_SLOT_ARGUMENT = 1, // Convert's target length argument, as the frame wrote it
    // The argument after an out-of-range refusal, else the body's length.
    BULK_SLOT_ARGUMENT_ON_OUT_OF_RANGE = 2,
    // The argument for wide text with a character above U+00FF, which no
    // parser reads, else the body's length.
    BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT = 3
};

constexpr bool IsSqlIntervalType(TDWType type)
{
    return (TDW_SQL_INTERVAL_DAY <= type) && (type <= TDW_SQL_INTERVAL_YEAR_TO_MONTH);
}

constexpr bool IsCIntervalType(TDWType type)
{
    return (TDW_C_INTERVAL_DAY <= type) && (type <= TDW_C_INTERVAL_YEAR_TO_MONTH);
}

constexpr bool HasSecondsField(TDWType type)
{
    switch (type)
    {
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
    case TDW_SQL_INTERVAL_SECOND:
    case TDW_C_INTERVAL_DAY_TO_SECOND:
    case TDW_C_INTERVAL_HOUR_TO_SECOND:
    case TDW_C_INTERVAL_MINUTE_TO_SECOND:
    case TDW_C_INTERVAL_SECOND:
        return true;
    default:
        return false;
    }
}

// How a block converter class differs from the row converter whose body it
// runs. The body converts each value exactly as the row path does; the block
// path only chooses the capacity the body sees, what the length slot keeps
// and where a body that always stores writes when the caller wants lengths
// only.
template <TDWType SOURCE, TDWType TARGET, SqlToCVariant VARIANT = NoVariant> struct SqlToCBulkTraits
{
    // The capacity is Convert's target length argument (the bound element
    // length of this call) instead of the length stored at creation.
    static constexpr bool USES_TARGET_LENGTH_ARGUMENT = false;
    // An interval into a C interval of its group writes the whole structure
    // and leaves the slot as the frame wrote it.
    static constexpr BulkSlotRule SLOT =
        (IsSqlIntervalType(SOURCE) && IsCIntervalType(TARGET)) ? BULK_SLOT_ARGUMENT : BULK_SLOT_BODY;
    // An interval with seconds into a C interval with seconds: the fraction
    // is taken from the column's seconds precision to the C type's.
    static constexpr bool RESCALES_FRACTION = HasSecondsField(SOURCE) && HasSecondsField(TARGET);
    // Above 0: without a target the value is converted into a scratch element
    // of this many bytes, so that the posts are those of a present target
    // (for BULK_SLOT_ARGUMENT_ON_OUT_OF_RANGE: the size of the staged element).
    static constexpr int32_t SCRATCH_SIZE = 0;
};

template <bool USES_ARGUMENT, BulkSlotRule SLOT_RULE, int32_t SCRATCH> struct SqlToCBulkRule
{
    static constexpr bool USES_TARGET_LENGTH_ARGUMENT = USES_ARGUMENT;
    static constexpr BulkSlotRule SLOT = SLOT_RULE;
    static constexpr bool RESCALES_FRACTION = false;
    static constexpr int32_t SCRATCH_SIZE = SCRATCH;
};

// Text written from exact, floating and date-time values: the capacity is
// the bound element length of the call.
typedef SqlToCBulkRule<true, BULK_SLOT_BODY, 0> SqlToCBulkArgumentCapacity;
// Text parsed into a floating value: the slot keeps the target length
// argument, which is also the capacity a stored special value needs.
typedef SqlToCBulkRule<true, BULK_SLOT_ARGUMENT, 0> SqlToCBulkTextToFloating;

// clang-format off
template <> struct SqlToCBulkTraits<TDW_SQL_NUMERIC, TDW_C_CHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_NUMERIC, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_REAL, TDW_C_CHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_REAL, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_FLOAT, TDW_C_CHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_FLOAT, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_DATE, TDW_C_CHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_DATE, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIME, TDW_C_CHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIME, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_FLOAT> : SqlToCBulkTextToFloating {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_DOUBLE> : SqlToCBulkTextToFloating {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_FLOAT> : SqlToCBulkTextToFloating {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_DOUBLE> : SqlToCBulkTextToFloating {};
// clang-format on

// A numeric source into a multi-field interval refuses every value and
// writes nothing: the slot keeps the target length argument.
template <> struct SqlToCBulkTraits<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT, 0>
{};

// Seconds into C NUMERIC: a value beyond the precision writes nothing and
// leaves the slot as the frame wrote it (the structure, 19 bytes, is staged).
template <>
struct SqlToCBulkTraits<TDW_SQL_INTERVAL_SECOND, TDW_C_NUMERIC>
    : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_OUT_OF_RANGE, 19>
{};

// Classes that always store the converted value: a scratch element of the
// C type stands in for a missing target.
template <int32_t SIZE> struct SqlToCBulkNeedsTarget : SqlToCBulkRule<false, BULK_SLOT_BODY, SIZE>
{};

constexpr int32_t BULK_C_INTERVAL_SIZE = 28;

// The classes that always store take the scratch element. Wide text into the
// integers and the intervals, refused before any parse when it holds a
// character above U+00FF, leaves the slot as the frame wrote it (the other
// refusals give the C type's size, as the row path does).
// clang-format off
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_BIT> : SqlToCBulkNeedsTarget<1> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_BIT> : SqlToCBulkNeedsTarget<1> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY_TO_HOUR> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY_TO_MINUTE> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_DAY_TO_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_HOUR> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_HOUR_TO_MINUTE> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_HOUR_TO_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_MINUTE> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_MINUTE_TO_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_MONTH> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_YEAR> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_INTERVAL_YEAR_TO_MONTH> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_HOUR> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_MINUTE> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_SECOND> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR_TO_MINUTE> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR_TO_SECOND> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_MINUTE> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_MINUTE_TO_SECOND> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_MONTH> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_SECOND> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_YEAR> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_YEAR_TO_MONTH> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_STINYINT> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_UTINYINT> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_SSHORT> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_USHORT> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_SLONG> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_ULONG> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_SBIGINT> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_UBIGINT> : SqlToCBulkRule<false, BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT, 0> {};
// clang-format on

// Passes results on and notes what was posted.
class BulkPostWatch final : public IConversionListener
{
public:
    explicit BulkPostWatch(IConversionListener& listener) noexcept : m_listener(listener) {}

    void PostResult(const ConversionResult& result) override;
    bool HasPosted() const noexcept { return m_hasPosted; }
    bool HasSeenOutOfRange() const noexcept { return m_hasSeenOutOfRange; }
    bool HasSeenInvalidText() const noexcept { return m_hasSeenInvalidText; }

private:
    IConversionListener& m_listener;
    bool m_hasPosted = false;
    bool m_hasSeenOutOfRange = false;
    bool m_hasSeenInvalidText = false;
};

// Whether wide text in the encoding holds only characters up to U+00FF.
bool IsNarrowableText(const void* text, int64_t length, EncodingType encoding);

// The size of the value record of an interval type with seconds: its
// fields, the fraction last, then the sign byte and three filler bytes.
constexpr int64_t SecondsRecordSize(TDWType type)
{
    switch (type)
    {
    case TDW_SQL_INTERVAL_DAY_TO_SECOND:
        return 24;
    case TDW_SQL_INTERVAL_HOUR_TO_SECOND:
        return 20;
    case TDW_SQL_INTERVAL_MINUTE_TO_SECOND:
        return 16;
    default:
        return 12;
    }
}

// An interval record with seconds of recordSize bytes (at most 24), copied
// into the holder with its fraction taken from one seconds precision to
// another; true when non-zero digits were dropped. A row shorter than the
// record is copied as it is (the body refuses it).
bool RescaleIntervalFraction(const void* record, int64_t length, int64_t recordSize, int16_t fromPrecision,
                             int16_t toPrecision, unsigned char (&holder)[24], bool& isNegative) noexcept;

// The value step of a class: the row converter's body of the same class on
// the row's bytes, with the class's capacity, slot and target rules.
template <TDWType SOURCE, TDWType TARGET, SqlToCVariant VARIANT> class SqlToCBulkBodyStep
{
public:
    using Body = SqlToCBody<SOURCE, TARGET, VARIANT>;
    using Traits = SqlToCBulkTraits<SOURCE, TARGET, VARIANT>;

    explicit SqlToCBulkBodyStep(const SqlToCConverterSettings& settings) : m_settings(settings) {}

    int64_t operator()(const void* value, int64_t length, void* target, int64_t targetLength,
                       IBulkConversionListener& listener)
    {
        m_cell.Point(value, length);
        if constexpr (Traits::USES_TARGET_LENGTH_ARGUMENT)
        {
            m_settings.BufferLength = targetLength;
        }
        if constexpr (BULK_SLOT_ARGUMENT_ON_OUT_OF_RANGE == Traits::SLOT)
        {
            // The element is staged: a refused value leaves the target as it was.
            BulkPostWatch watch(listener);
            alignas(8) unsigned char staged[Traits::SCRATCH_SIZE];
            const int64_t written =
                Body::Convert(m_settings, m_cell, (nullptr != target) ? staged : nullptr, watch);
            if (watch.HasSeenOutOfRange())
            {
                return targetLength;
            }
            if (nullptr != target)
            {
                std::memcpy(target, staged, sizeof(staged));
            }
            return written;
        }
        else if constexpr (BULK_SLOT_ARGUMENT_ON_UNREADABLE_TEXT == Traits::SLOT)
        {
            BulkPostWatch watch(listener);
            const int64_t written = Convert(target, watch);
            const bool isUnreadable =
                watch.HasSeenInvalidText() && !IsNarrowableText(value, length, m_settings.SourceEncoding);
            return isUnreadable ? targetLength : written;
        }
        else if constexpr (Traits::RESCALES_FRACTION)
        {
            unsigned char record[24];
            bool isNegative = false;
            const bool drops = RescaleIntervalFraction(value, length, SecondsRecordSize(SOURCE),
                                                       m_settings.SourcePrecision, m_settings.TargetPrecision,
                                                       record, isNegative);
            m_cell.Point(record, length);
            BulkPostWatch watch(listener);
            Convert(target, watch);
            if (drops && !watch.HasPosted())
            {
                listener.PostResult(ConversionResult::GetFractionalTrunc(isNegative ? CONV_FRACTION_NEGATIVE
                                                                                    : CONV_FRACTION_NON_NEGATIVE));
            }
            return targetLength;
        }
        else
        {
            const int64_t written = Convert(target, listener);
            return (BULK_SLOT_ARGUMENT == Traits::SLOT) ? targetLength : written;
        }
    }

    const SqlToCConverterSettings& GetSettings() const noexcept { return m_settings; }

private:
    int64_t Convert(void* target, IConversionListener& listener)
    {
        if constexpr (0 < Traits::SCRATCH_SIZE)
        {
            alignas(8) unsigned char scratch[Traits::SCRATCH_SIZE];
            return Body::Convert(m_settings, m_cell, (nullptr != target) ? target : scratch, listener);
        }
        else
        {
            return Body::Convert(m_settings, m_cell, target, listener);
        }
    }

    SqlToCConverterSettings m_settings;
    BulkCellData m_cell;
};

// Exact numeric into C CHAR: the text is written from the block's record
// where it lies. The row body reads a copy of the record made through the
// cell, and the copy's wide stores delay the text's first loads of it.
template <> class SqlToCBulkBodyStep<TDW_SQL_NUMERIC, TDW_C_CHAR, NoVariant>
{
public:
    explicit SqlToCBulkBodyStep(const SqlToCConverterSettings& settings) : m_settings(settings) {}

    int64_t operator()(const void* value, int64_t length, void* target, int64_t targetLength,
                       IBulkConversionListener& listener);

    const SqlToCConverterSettings& GetSettings() const noexcept { return m_settings; }

private:
    const SqlToCConverterSettings m_settings;
};

// The block converter class of a table cell, named like the row converter
// class whose body it runs: SqlToCBulkConverterOf<TDW_SQL_BIT, TDW_C_CHAR>
// serves SQL BIT into C CHAR. Its creator copies what the body reads from
// the two type descriptions (and the driver manager's encoding of the
// moment) into the converter.
template <TDWType SOURCE, TDWType TARGET, SqlToCVariant VARIANT = NoVariant>
class SqlToCBulkConverterOf final : public SqlToCBulkRowLoops<SqlToCBulkBodyStep<SOURCE, TARGET, VARIANT>>
{
public:
    explicit SqlToCBulkConverterOf(const SqlToCConverterSettings& settings)
        : SqlToCBulkRowLoops<SqlToCBulkBodyStep<SOURCE, TARGET, VARIANT>>(settings)
    {}

    // The connection is handed on by the factory and not used.
    static AutoPtr<SqlToCBulkConverter> Create(DSI::IConnection* connection, const SqlTypeMetadata& source,
                                               const SqlCTypeMetadata& target)
    {
        (void)connection;
        return AutoPtr<SqlToCBulkConverter>(new SqlToCBulkConverterOf(MakeSqlToCConverterSettings(source, target)));
    }
};

} // namespace Support
} // namespace Orvel
