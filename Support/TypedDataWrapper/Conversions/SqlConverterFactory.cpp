/*
 * Picks the converter for a pair of source and target types. Each Create method first tries its
 * custom counterpart, and only if that gives null does it look up a creator in the table for its
 * direction, indexed by the two type ids, and run it on the metadata. The tables are filled in the
 * constructor and only read by the methods here afterwards. A pair that yields no converter ends
 * in an InvalidTypeConversionException, so these methods never return null.
 */
#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "Support/InvalidTypeConversionException.h"
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"
#include "Support/TypedDataWrapper/Conversions/ConversionResult.h"
#include "Support/TypedDataWrapper/Conversions/ICToSqlConverter.h"
#include "Support/TypedDataWrapper/ServiceInstance.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace Support {
namespace {

bool IsTableId(int32_t id) noexcept
{
    return (0 <= id) && (id < TDW_TYPE_COUNT);
}

template <typename Creator>
Creator ReadCell(const CreatorTable<Creator>& table, int32_t sourceId, int32_t targetId) noexcept
{
    // Both ids are checked before they are combined, because a bad column can still give an index
    // inside the table: source 3 with target TDW_TYPE_COUNT would land on row 4, column 0, the
    // cell of another pair.
    if (!IsTableId(sourceId) || !IsTableId(targetId))
    {
        return nullptr;
    }
    return table.Get(sourceId * TDW_TYPE_COUNT + targetId);
}

// The C type that a C default type stands for beside a SQL type. An id that
// is no SQL type has no default; TDW_C_DEFAULT then stays, and its column is
// empty in every table.
int32_t ResolveDefaultCType(int32_t cTypeId, int32_t sqlTypeId)
{
    if ((TDW_C_DEFAULT != cTypeId) || (sqlTypeId < TDW_FIRST_SQL_TYPE) || (sqlTypeId > TDW_LAST_SQL_TYPE))
    {
        return cTypeId;
    }
    return TypeConversionInfo::GetInstance().GetDefaultCType(static_cast<TDWType>(sqlTypeId));
}

[[noreturn]] void ThrowNotSupported(const TypeMetadata& source, const TypeMetadata& target)
{
    // The message parameters are positional: source type name first, then target.
    std::vector<orvel_wstring> parameters;
    parameters.push_back(TypeConversionInfo::GetTypeName(source));
    parameters.push_back(TypeConversionInfo::GetTypeName(target));
    throw InvalidTypeConversionException(SupportErrorInfo(SupportError::DataConvAlgorithmNotSupported),
                                         parameters);
}

// Runs the cell's creator on the metadata as passed; an empty cell and a
// class whose body is not built are answered alike.
template <typename Creator, typename SourceMetadata, typename TargetMetadata>
auto CreateFromCell(Creator creator, const SourceMetadata& source, const TargetMetadata& target)
    -> decltype(creator(source, target))
{
    if (nullptr != creator)
    {
        auto converter = creator(source, target);
        if (!converter.IsNull())
        {
            return converter;
        }
    }
    // This call does not return, which is why the function may end without a return statement.
    ThrowNotSupported(source, target);
}

// A C bit is one byte, 0 or 1. Any other byte is no bit: it is out of range
// (22003, as 2 into a C bit is), never read as false or true.
class CBitConverter final : public ICToSqlConverter
{
public:
    // Takes over the wrapped converter, which does the actual conversion once the byte has passed
    // the check.
    explicit CBitConverter(AutoPtr<ICToSqlConverter> converter) : m_converter(std::move(converter)) {}

    ConversionResult* ConvertFromC(CDataWrapper& source, SqlData& target) override
    {
        const void* address = source.GetTargetAddress();
        // A NULL value or a missing address has no byte to check; the wrapped converter decides
        // what becomes of it.
        if (!source.IsNull && (nullptr != address))
        {
            uint8_t bit = 0;
            // Fetched as an integer, not as a bool, so that a byte such as 2 keeps its value for
            // the range test.
            std::memcpy(&bit, address, sizeof(bit));
            if (bit > 1)
            {
                // Returns before the wrapped converter runs, so the target is not written. The
                // caller owns this result like any other.
                return ConversionResult::NewNumericValOutOfRange(0);
            }
        }
        return m_converter->ConvertFromC(source, target);
    }

private:
    AutoPtr<ICToSqlConverter> m_converter;
};

} // namespace

SqlConverterFactory::SqlConverterFactory()
{
    InitSqlToCTable(m_sqlToCTable);
    InitSqlToSqlTable(m_sqlToSqlTable);
    InitCToSqlTable(m_cToSqlTable);
}

SqlConverterFactory::~SqlConverterFactory() = default;

// The Create methods do not ask this. They go by whether the matching CreateCustom method returns
// a converter, so the two answers have to be kept in agreement.
bool SqlConverterFactory::IsCustomCToSqlConversionSupported(int16_t)
{
    return false;
}

bool SqlConverterFactory::IsCustomSqlToCConversionSupported(int32_t, int16_t)
{
    return false;
}

// Null means there is no custom converter and sends CreateSqlToCConverter on to its table.
AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateCustomSqlToCConverter(SqlData&, CDataWrapper&,
                                                                           IWarningListener*)
{
    return AutoPtr<ISqlToCConverter>();
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateCustomCToSqlConverter(CDataWrapper&, SqlData&,
                                                                           IWarningListener*)
{
    return AutoPtr<ICToSqlConverter>();
}

AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateCustomSqlToSqlConverter(SqlData&, SqlData&,
                                                                               IWarningListener*)
{
    return AutoPtr<ISqlToSqlConverter>();
}

AutoPtr<ISqlToCConverter> SqlConverterFactory::CreateSqlToCConverter(SqlData& source, CDataWrapper& target,
                                                                     IWarningListener* listener)
{
    // The listener goes to the custom converter only; creators from the table are given just the
    // two metadata objects.
    AutoPtr<ISqlToCConverter> custom = CreateCustomSqlToCConverter(source, target, listener);
    if (!custom.IsNull())
    {
        return custom;
    }
    const SqlTypeMetadata& sourceMetadata = *source.GetMetadata();
    const SqlCTypeMetadata& targetMetadata = *target.Metadata;
    const int32_t sourceId = sourceMetadata.GetTDWType();
    // The resolved id serves only to choose the cell. The creator still receives the target's own
    // metadata, which may say TDW_C_DEFAULT.
    const int32_t targetId = ResolveDefaultCType(targetMetadata.GetTDWType(), sourceId);
    return CreateFromCell(GetSqlToCCreator(sourceId, targetId), sourceMetadata, targetMetadata);
}

AutoPtr<ICToSqlConverter> SqlConverterFactory::CreateCToSqlConverter(CDataWrapper& source, SqlData& target,
                                                                     IWarningListener* listener)
{
    AutoPtr<ICToSqlConverter> custom = CreateCustomCToSqlConverter(source, target, listener);
    if (!custom.IsNull())
    {
        // A custom converter is returned as it is, without the CBitConverter check, so it has to
        // deal with bytes other than 0 and 1 itself.
        return custom;
    }
    const SqlCTypeMetadata& sourceMetadata = *source.Metadata;
    const SqlTypeMetadata& targetMetadata = *target.GetMetadata();
    // The SQL id is read first because a default C type is resolved beside it.
    const int32_t targetId = targetMetadata.GetTDWType();
    const int32_t sourceId = ResolveDefaultCType(sourceMetadata.GetTDWType(), targetId);
    AutoPtr<ICToSqlConverter> converter =
        CreateFromCell(GetCToSqlCreator(sourceId, targetId), sourceMetadata, targetMetadata);
    // Tests the resolved id, so a default C type that stands for a bit gets the check as well.
    if (TDW_C_BIT == sourceId)
    {
        return AutoPtr<ICToSqlConverter>(new CBitConverter(std::move(converter)));
    }
    return converter;
}

AutoPtr<ISqlToSqlConverter> SqlConverterFactory::CreateSqlToSqlConverter(SqlData& source, SqlData& target,
                                                                         IWarningListener* listener)
{
    AutoPtr<ISqlToSqlConverter> custom = CreateCustomSqlToSqlConverter(source, target, listener);
    if (!custom.IsNull())
    {
        return custom;
    }
    const SqlTypeMetadata& sourceMetadata = *source.GetMetadata();
    const SqlTypeMetadata& targetMetadata = *target.GetMetadata();
    // Both sides are SQL types, so there is no C default to resolve and the ids are used directly.
    return CreateFromCell(GetSqlToSqlCreator(sourceMetadata.GetTDWType(), targetMetadata.GetTDWType()),
                          sourceMetadata, targetMetadata);
}

// Gives null for an empty cell or an id outside the table, where the Create method would throw.
// Default C types are not resolved here, so callers must pass the concrete id.
SqlToCConverterCreator SqlConverterFactory::GetSqlToCCreator(int32_t sourceSqlTypeId,
                                                             int32_t targetCTypeId) const noexcept
{
    return ReadCell(m_sqlToCTable, sourceSqlTypeId, targetCTypeId);
}

SqlToSqlConverterCreator SqlConverterFactory::GetSqlToSqlCreator(int32_t sourceSqlTypeId,
                                                                 int32_t targetSqlTypeId) const noexcept
{
    return ReadCell(m_sqlToSqlTable, sourceSqlTypeId, targetSqlTypeId);
}

// A converter made straight from this creator lacks the bit check that CreateCToSqlConverter adds:
// with TDW_C_BIT as source, a byte of 2 reaches the table's converter unchecked.
CToSqlConverterCreator SqlConverterFactory::GetCToSqlCreator(int32_t sourceCTypeId,
                                                             int32_t targetSqlTypeId) const noexcept
{
    return ReadCell(m_cToSqlTable, sourceCTypeId, targetSqlTypeId);
}

SqlConverterFactory* SqlConverterFactory::GetInstance()
{
    return ServiceInstance<SqlConverterFactory>::Get();
}

// Takes ownership of the factory, which GetInstance then hands out as a plain pointer that its
// callers do not own.
void SqlConverterFactory::SetInstance(AutoPtr<SqlConverterFactory> instance)
{
    ServiceInstance<SqlConverterFactory>::Set(std::move(instance));
}

} // namespace Support
} // namespace Orvel
