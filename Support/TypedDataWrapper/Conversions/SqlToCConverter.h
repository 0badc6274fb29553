#pragma once

#include <cstdint>
#include <type_traits>

#include "Support/AutoPtr.h"
#include "Support/EncodingType.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToCConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

// The four classes of the character-to-character family; every other class
// has no variant.
enum SqlToCVariant : int32_t
{
    NoVariant = 0,
    Width1 = 1,
    Width2 = 2,
    Width4 = 4,
    Transcoding = 5
};

// What a creator copies from the source and target metadata when it makes a
// converter; never changed afterwards. Each body reads the subset it needs.
struct SqlToCConverterSettings
{
    // Effective octet length of the target: the size of a fixed-length C
    // type, else the application's buffer length in bytes.
    int64_t BufferLength = 0;
    // Target interval leading precision (the target's length; default 2).
    int64_t LeadingPrecision = 0;
    // Source LengthOrIntervalPrecision: character or binary length, or the
    // leading precision of an interval source.
    int64_t SourceLeadingPrecision = 0;
    // Target precision: fractional-seconds digits for time, timestamp and
    // interval C types, decimal precision for C NUMERIC.
    int16_t TargetPrecision = 0;
    int16_t TargetScale = 0;
    // The target precision read as fraction-of-second digits.
    int16_t FractionalPrecision = 0;
    // Source precision: fractional-seconds digits of time, timestamp and
    // interval types, decimal precision of exact numerics.
    int16_t SourcePrecision = 0;
    // The target metadata's encoding: ANSI for C CHAR, driver manager's for the others.
    EncodingType TargetEncoding = ENC_UNSET;
    EncodingType SourceEncoding = ENC_UNSET;
    // The driver manager's wide encoding at the converter's creation.
    EncodingType DriverManagerEncoding = ENC_UNSET;
};

SqlToCConverterSettings MakeSqlToCConverterSettings(const SqlTypeMetadata& source, const SqlCTypeMetadata& target);

// The conversion of one class of the family: a family header declares an
// explicit specialization with IsBuilt true and a static
//     int64_t Convert(const SqlToCConverterSettings& settings, SqlData& source,
//                     void* target, IConversionListener& listener);
// which is called only for a non-NULL source, with the target address (null
// when the wrapper has no buffer), posts its results to the listener and
// returns the output length. The primary template is only declared: a unit
// that names a class without seeing its family header fails to compile,
// instead of making a bodiless twin of the class that the linker might keep.
// SqlToCConverterFamilies.h brings every family.
template <TDWType SOURCE, TDWType TARGET, SqlToCVariant VARIANT = NoVariant> struct SqlToCBody;

// A body may also offer
//     static bool ConvertRecord(const SqlToCConverterSettings& settings, const void* record,
//                               void* target, int64_t& length);
// ISqlToCConverter::ConvertRecord for the source's value record.
template <typename Body, typename = void> struct TakesSqlToCRecords : std::false_type
{};
template <typename Body>
struct TakesSqlToCRecords<Body, std::void_t<decltype(&Body::ConvertRecord)>> : std::true_type
{};

// NULL handling shared by every class: a NULL source sets only the target's
// null flag (returns false); otherwise clears it and gives the target address.
inline bool BeginSqlToCConversion(SqlData& source, CDataWrapper& target, void*& targetAddress) noexcept
{
    if (source.IsNull())
    {
        target.IsNull = true;
        return false;
    }
    target.IsNull = false;
    targetAddress = target.GetTargetAddress();
    return true;
}

// A SQL-to-C converter class, named after the first table cell that reaches
// it: SqlToCConverter<TDW_SQL_SINTEGER, TDW_C_CHAR> serves SQL INTEGER into C
// CHAR. The template only joins the shared NULL frame to the class's body.
//
// Every translation unit that names a class must see the family header that
// declares its body (SqlToCConverterFamilies.h), or it would instantiate an
// unbuilt twin of the class under the same name.
//
// A class that needs members of its own (the character family's Transcoding
// class caches an encoding converter) is a full specialization of this
// template instead of a body, declared in its family header. It offers the
// same two static creators, Create and CreateWithSettings, with the same
// meaning: CreateWithSettings takes the settings as they stand (the character
// family's chooser calls it with TargetEncoding set to the encoding it chose,
// which may differ from the target metadata's) and Create makes them from the
// metadata.
template <TDWType SOURCE, TDWType TARGET, SqlToCVariant VARIANT = NoVariant>
class SqlToCConverter final : public ISqlToCConverter
{
public:
    using Body = SqlToCBody<SOURCE, TARGET, VARIANT>;

    // The creator held in the SQL-to-C table.
    static AutoPtr<ISqlToCConverter> Create(const SqlTypeMetadata& source, const SqlCTypeMetadata& target)
    {
        return CreateWithSettings(MakeSqlToCConverterSettings(source, target));
    }

    // The creator path of a creator that decides some settings itself: the
    // character family's chooser passes the target encoding it chose. Empty
    // while the class's body is not built.
    static AutoPtr<ISqlToCConverter> CreateWithSettings(const SqlToCConverterSettings& settings)
    {
        if constexpr (Body::IsBuilt)
        {
            return AutoPtr<ISqlToCConverter>(new SqlToCConverter(settings));
        }
        else
        {
            (void)settings;
            return AutoPtr<ISqlToCConverter>();
        }
    }

    ConversionResult* Convert(SqlData& source, CDataWrapper& target) override
    {
        if constexpr (Body::IsBuilt)
        {
            void* targetAddress = nullptr;
            if (!BeginSqlToCConversion(source, target, targetAddress))
            {
                return nullptr;
            }
            ConversionResultCollector collector;
            target.OutputLength = Body::Convert(m_settings, source, targetAddress, collector);
            return collector.TakeResult();
        }
        else
        {
            (void)source;
            (void)target;
            return nullptr;
        }
    }

    bool TakesRecords() const override { return TakesSqlToCRecords<Body>::value; }

    bool ConvertRecord(const void* record, void* target, int64_t& length) override
    {
        if constexpr (TakesSqlToCRecords<Body>::value)
        {
            return Body::ConvertRecord(m_settings, record, target, length);
        }
        else
        {
            (void)record;
            (void)target;
            (void)length;
            return false;
        }
    }

    const SqlToCConverterSettings& GetSettings() const noexcept { return m_settings; }

private:
    explicit SqlToCConverter(const SqlToCConverterSettings& settings) : m_settings(settings) {}

    const SqlToCConverterSettings m_settings;
};

} // namespace Support
} // namespace Orvel
