#pragma once

#include "Support/AutoPtr.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResultCollector.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/Conversions/ISqlToSqlConverter.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/TDWType.h"

namespace Orvel {
namespace Support {

class SqlCTypeMetadata;
class SqlTypeMetadata;

// Raised by the side of a two-way class that no table reaches.
[[noreturn]] void ThrowUnreachedConversion(const char* sourceUnit, int line);

// The NULL frame of both roads: a NULL source sets only the target's null
// flag (returns false); otherwise the flag is cleared.
inline bool BeginSqlConversion(bool sourceIsNull, SqlData& target) noexcept
{
    target.SetNull(sourceIsNull);
    return !sourceIsNull;
}

// The conversions of one SQL-to-SQL class. A family header declares an
// explicit specialization deriving from SqlToSqlBodyDefaults that sets
//   FromSql = true and declares
//     static void Convert(SqlData& source, SqlData& target, IConversionListener& listener);
//   when the SQL-to-SQL table reaches the class, and
//   FromC = true and declares
//     static void ConvertFromC(CDataWrapper& source, SqlData& target, IConversionListener& listener);
//   when the C-to-SQL table reaches it.
// A body is called only for a non-NULL source (the target's null flag already
// cleared) unless it sets OwnsNullHandling, for the few classes that write the
// data length or refuse before looking at the source. It writes the target
// through GetBuffer (after SetLength for variable-length targets), stores the
// full byte length of the converted value in the target's Tag (the data
// length), and posts its warnings and errors to the listener.
struct SqlToSqlBodyDefaults
{
    static constexpr bool FromSql = false;
    static constexpr bool FromC = false;
    static constexpr bool OwnsNullHandling = false;
};

// The primary is only declared: a unit that names a class without seeing its
// family header fails to compile, instead of making a bodiless twin of the
// class that the linker might keep. SqlToSqlConverterFamilies.h brings every
// family.
template <TDWType SOURCE, TDWType TARGET> struct SqlToSqlBody;

// A SQL-to-SQL converter class, named after the first cell that reaches it;
// it also serves the C-to-SQL cells whose conversion is the same. Stateless.
template <TDWType SOURCE, TDWType TARGET>
class SqlToSqlConverter final : public ISqlToSqlConverter, public ICToSqlConverter
{
public:
    using Body = SqlToSqlBody<SOURCE, TARGET>;

    // Creator of the SQL-to-SQL table; empty while the SQL side is not built.
    static AutoPtr<ISqlToSqlConverter> Create(const SqlTypeMetadata&, const SqlTypeMetadata&)
    {
        if constexpr (Body::FromSql)
        {
            return AutoPtr<ISqlToSqlConverter>(new SqlToSqlConverter());
        }
        else
        {
            return AutoPtr<ISqlToSqlConverter>();
        }
    }

    // Creator of the C-to-SQL table; empty while the C side is not built.
    static AutoPtr<ICToSqlConverter> Create(const SqlCTypeMetadata&, const SqlTypeMetadata&)
    {
        if constexpr (Body::FromC)
        {
            return AutoPtr<ICToSqlConverter>(new SqlToSqlConverter());
        }
        else
        {
            return AutoPtr<ICToSqlConverter>();
        }
    }

    ConversionResult* Convert(SqlData& source, SqlData& target) override
    {
        if constexpr (Body::FromSql)
        {
            if (!Body::OwnsNullHandling && !BeginSqlConversion(source.IsNull(), target))
            {
                return nullptr;
            }
            ConversionResultCollector collector;
            Body::Convert(source, target, collector);
            return collector.TakeResult();
        }
        else
        {
            (void)source;
            (void)target;
            ThrowUnreachedConversion(__FILE__, __LINE__);
        }
    }

    ConversionResult* ConvertFromC(CDataWrapper& source, SqlData& target) override
    {
        if constexpr (Body::FromC)
        {
            if (!Body::OwnsNullHandling && !BeginSqlConversion(source.IsNull, target))
            {
                return nullptr;
            }
            ConversionResultCollector collector;
            Body::ConvertFromC(source, target, collector);
            return collector.TakeResult();
        }
        else
        {
            (void)source;
            (void)target;
            ThrowUnreachedConversion(__FILE__, __LINE__);
        }
    }

private:
    SqlToSqlConverter() = default;
};

// The conversion of one class that only the C-to-SQL table reaches; the
// specialization derives from SqlToSqlBodyDefaults, sets FromC and declares
// ConvertFromC as above.
template <TDWType SOURCE, TDWType TARGET> struct CToSqlBody;

// A C-to-SQL converter class: a C source (an application's bound parameter)
// into an SQL value. Stateless.
template <TDWType SOURCE, TDWType TARGET> class CToSqlConverter final : public ICToSqlConverter
{
public:
    using Body = CToSqlBody<SOURCE, TARGET>;

    static AutoPtr<ICToSqlConverter> Create(const SqlCTypeMetadata&, const SqlTypeMetadata&)
    {
        if constexpr (Body::FromC)
        {
            return AutoPtr<ICToSqlConverter>(new CToSqlConverter());
        }
        else
        {
            return AutoPtr<ICToSqlConverter>();
        }
    }

    ConversionResult* ConvertFromC(CDataWrapper& source, SqlData& target) override
    {
        if constexpr (Body::FromC)
        {
            if (!Body::OwnsNullHandling && !BeginSqlConversion(source.IsNull, target))
            {
                return nullptr;
            }
            ConversionResultCollector collector;
            Body::ConvertFromC(source, target, collector);
            return collector.TakeResult();
        }
        else
        {
            (void)source;
            (void)target;
            ThrowUnreachedConversion(__FILE__, __LINE__);
        }
    }

private:
    CToSqlConverter() = default;
};

// The address of a C source's value: the bound buffer plus the binding offset.
inline const void* GetCSourceAddress(const CDataWrapper& source) noexcept
{
    return nullptr == source.Data ? nullptr : static_cast<const char*>(source.Data) + source.DataOffset;
}

} // namespace Support
} // namespace Orvel
