#pragma once

#include <cstdint>

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlToCBulkConverter.h"

namespace Orvel {
namespace DSI {
class IConnection;
} // namespace DSI

namespace Support {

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
    // The slot keeps the target length argument the frame wrote into it.
    static constexpr bool KEEPS_SLOT = false;
    // Above 0: without a target the value is converted into a scratch element
    // of this many bytes, so that the posts are those of a present target.
    static constexpr int32_t SCRATCH_SIZE = 0;
};

// Text, floating values and dates written as text: the capacity is the
// bound element length of the call.
template <TDWType SOURCE, TDWType TARGET> struct SqlToCBulkArgumentCapacity
{
    static constexpr bool USES_TARGET_LENGTH_ARGUMENT = true;
    static constexpr bool KEEPS_SLOT = false;
    static constexpr int32_t SCRATCH_SIZE = 0;
};

// clang-format off
template <> struct SqlToCBulkTraits<TDW_SQL_NUMERIC, TDW_C_CHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_NUMERIC, TDW_C_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_NUMERIC, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_NUMERIC, TDW_C_WCHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_REAL, TDW_C_CHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_REAL, TDW_C_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_REAL, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_REAL, TDW_C_WCHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_FLOAT, TDW_C_CHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_FLOAT, TDW_C_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_FLOAT, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_FLOAT, TDW_C_WCHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_DATE, TDW_C_CHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_TYPE_DATE, TDW_C_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_DATE, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_TYPE_DATE, TDW_C_WCHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIME, TDW_C_CHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_TYPE_TIME, TDW_C_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIME, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_TYPE_TIME, TDW_C_WCHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR> : SqlToCBulkArgumentCapacity<TDW_SQL_TYPE_TIMESTAMP, TDW_C_WCHAR> {};
// clang-format on

// Text parsed into a floating value: the slot keeps the target length
// argument, which is also the capacity a stored special value needs.
template <TDWType SOURCE> struct SqlToCBulkTextToFloating
{
    static constexpr bool USES_TARGET_LENGTH_ARGUMENT = true;
    static constexpr bool KEEPS_SLOT = true;
    static constexpr int32_t SCRATCH_SIZE = 0;
};

// clang-format off
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_FLOAT> : SqlToCBulkTextToFloating<TDW_SQL_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_CHAR, TDW_C_DOUBLE> : SqlToCBulkTextToFloating<TDW_SQL_CHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_FLOAT> : SqlToCBulkTextToFloating<TDW_SQL_WCHAR> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_DOUBLE> : SqlToCBulkTextToFloating<TDW_SQL_WCHAR> {};
// clang-format on

// A numeric source into a multi-field interval refuses every value and
// writes nothing: the slot keeps the target length argument.
template <> struct SqlToCBulkTraits<TDW_SQL_BIT, TDW_C_INTERVAL_DAY_TO_HOUR>
{
    static constexpr bool USES_TARGET_LENGTH_ARGUMENT = false;
    static constexpr bool KEEPS_SLOT = true;
    static constexpr int32_t SCRATCH_SIZE = 0;
};

// Classes that always store the converted value: a scratch element of the
// C type stands in for a missing target.
template <int32_t SIZE> struct SqlToCBulkNeedsTarget
{
    static constexpr bool USES_TARGET_LENGTH_ARGUMENT = false;
    static constexpr bool KEEPS_SLOT = false;
    static constexpr int32_t SCRATCH_SIZE = SIZE;
};

constexpr int32_t BULK_C_INTERVAL_SIZE = 28;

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
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_HOUR> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_MINUTE> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_DAY_TO_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR_TO_MINUTE> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_HOUR_TO_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_MINUTE> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_MINUTE_TO_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_MONTH> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_SECOND> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_YEAR> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
template <> struct SqlToCBulkTraits<TDW_SQL_WCHAR, TDW_C_INTERVAL_YEAR_TO_MONTH> : SqlToCBulkNeedsTarget<BULK_C_INTERVAL_SIZE> {};
// clang-format on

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
        int64_t written = 0;
        if constexpr (0 < Traits::SCRATCH_SIZE)
        {
            alignas(8) unsigned char scratch[Traits::SCRATCH_SIZE];
            written = Body::Convert(m_settings, m_cell, (nullptr != target) ? target : scratch, listener);
        }
        else
        {
            written = Body::Convert(m_settings, m_cell, target, listener);
        }
        if constexpr (Traits::KEEPS_SLOT)
        {
            return targetLength;
        }
        return written;
    }

    const SqlToCConverterSettings& GetSettings() const noexcept { return m_settings; }

private:
    SqlToCConverterSettings m_settings;
    BulkCellData m_cell;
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
