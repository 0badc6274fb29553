#include "Support/TypedDataWrapper/SqlToCBulkConverterFactory.h"

#include "Support/TypedDataWrapper/Conversions/SqlConverterFactory.h"
#include "Support/TypedDataWrapper/Conversions/SqlToCConverterFamilies.h"
#include "Support/TypedDataWrapper/SqlCTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/TypeConversionInfo.h"

namespace Orvel {
namespace Support {

namespace {

// The block converter of a row converter class whose body runs inline: null
// when the row converter is of another class.
template <TDWType SOURCE, TDWType TARGET, SqlToCVariant VARIANT = NoVariant>
SqlToCBulkConverter* InlineConverter(ISqlToCConverter* converter)
{
    typedef SqlToCConverter<SOURCE, TARGET, VARIANT> RowClass;
    const RowClass* row = dynamic_cast<const RowClass*>(converter);
    if (nullptr == row)
    {
        return nullptr;
    }
    return new SqlToCBulkRowLoops<SqlToCBodyStep<typename RowClass::Body>>(row->GetSettings());
}

// The classes of the values result sets hand over most: copies of numbers,
// dates, times, timestamps and GUIDs, text in the application's encoding,
// byte strings, and decimals, integers and timestamps as text.
SqlToCBulkConverter* FindInlineConverter(ISqlToCConverter* converter)
{
    typedef SqlToCBulkConverter* (*Finder)(ISqlToCConverter*);
    static const Finder FINDERS[] = {
        &InlineConverter<TDW_SQL_SINTEGER, TDW_C_SLONG>,
        &InlineConverter<TDW_SQL_SBIGINT, TDW_C_SBIGINT>,
        &InlineConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width1>,
        &InlineConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width2>,
        &InlineConverter<TDW_SQL_CHAR, TDW_C_CHAR, Width4>,
        &InlineConverter<TDW_SQL_CHAR, TDW_C_BINARY>,
        &InlineConverter<TDW_SQL_BIT, TDW_C_BIT>,
        &InlineConverter<TDW_SQL_SSMALLINT, TDW_C_SSHORT>,
        &InlineConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_TYPE_TIMESTAMP>,
        &InlineConverter<TDW_SQL_TYPE_DATE, TDW_C_TYPE_DATE>,
        &InlineConverter<TDW_SQL_TYPE_TIME, TDW_C_TYPE_TIME>,
        &InlineConverter<TDW_SQL_GUID, TDW_C_GUID>,
        &InlineConverter<TDW_SQL_NUMERIC, TDW_C_CHAR>,
        &InlineConverter<TDW_SQL_SINTEGER, TDW_C_CHAR>,
        &InlineConverter<TDW_SQL_SBIGINT, TDW_C_CHAR>,
        &InlineConverter<TDW_SQL_TYPE_TIMESTAMP, TDW_C_CHAR>,
    };
    for (Finder finder : FINDERS)
    {
        if (SqlToCBulkConverter* found = finder(converter))
        {
            return found;
        }
    }
    return nullptr;
}

} // namespace

bool SqlToCBulkConverterFactory::HasCell(int32_t sqlTypeId, int32_t cTypeId) noexcept
{
    // The cells of the row converters but three whose C type no application
    // code reaches.
    if ((TDW_C_LONG == cTypeId) &&
        ((TDW_SQL_CHAR == sqlTypeId) || (TDW_SQL_NUMERIC == sqlTypeId) || (TDW_SQL_DECIMAL == sqlTypeId)))
    {
        return false;
    }
    return nullptr != SqlConverterFactory::GetInstance()->GetSqlToCCreator(sqlTypeId, cTypeId);
}

AutoPtr<SqlToCBulkConverter> SqlToCBulkConverterFactory::CreateConverter(const SqlTypeMetadata& source,
                                                                         const SqlCTypeMetadata& target)
{
    const int32_t sourceId = source.GetTDWType();
    int32_t targetId = target.GetTDWType();
    if ((TDW_C_DEFAULT == targetId) && (TDW_FIRST_SQL_TYPE <= sourceId) && (sourceId <= TDW_LAST_SQL_TYPE))
    {
        targetId = TypeConversionInfo::GetInstance().GetDefaultCType(static_cast<TDWType>(sourceId));
    }
    if (!HasCell(sourceId, targetId))
    {
        return AutoPtr<SqlToCBulkConverter>();
    }
    AutoPtr<ISqlToCConverter> row =
        SqlConverterFactory::GetInstance()->GetSqlToCCreator(sourceId, targetId)(source, target);
    if (row.IsNull())
    {
        return AutoPtr<SqlToCBulkConverter>();
    }
    if (SqlToCBulkConverter* inline_ = FindInlineConverter(row.Get()))
    {
        return AutoPtr<SqlToCBulkConverter>(inline_);
    }
    return AutoPtr<SqlToCBulkConverter>(
        new SqlToCBulkRowLoops<SqlToCRowConverterStep>(std::move(row), target.m_cType));
}

} // namespace Support
} // namespace Orvel
