/*
 * Adapts the results of catalog functions to the column layouts OLE DB expects, driven by one
 * table of rewrites per catalog function. Each small constructor hands its table to the shared
 * base, and AttachResult then builds replacement column descriptions and a holder cell for each
 * source column that a conversion reads. RetrieveData passes cells without a conversion straight
 * to the wrapped result; for the others it fetches the source cell into its holder and writes the
 * converted value to the caller's cell. The holders and descriptions belong to the attached
 * result, so AttachResult must run before data is retrieved and rebuilds both each time.
 */
#include "DSI/Client/ColumnRewriteSchemaResultAdapter.h"

#include <vector>

#include "DSI/Client/DSIMetadataCellValue.h"
#include "DSI/DSITypeUtilities.h"
#include "DSI/IColumns.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlDataTypeUtilities.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

constexpr int16_t BIT = -7;
constexpr int16_t WVARCHAR = -9;
constexpr int16_t INTEGER = 4;
constexpr int16_t SMALLINT = 5;

using Rewrite = ColumnRewriteSchemaResultAdapter::Rewrite;
using Value = ColumnRewriteSchemaResultAdapter::Value;

// Columns numbered from 0 in the OLE DB column set of each table.
const Rewrite TABLE_PRIVILEGES[] = {{6, u"IS_GRANTABLE", BIT, false, 0, Value::YesFlag, 0}};
const Rewrite COLUMN_PRIVILEGES[] = {{9, u"IS_GRANTABLE", BIT, false, 0, Value::YesFlag, 0}};
// DATA_TYPE needs two source cells: the ODBC type code in column 11 and the signedness in column
// 28. The last number of a row matters for OleDbDataType alone.
const Rewrite COLUMNS[] = {
    {6, u"ORDINAL_POSITION", INTEGER, true, 1, Value::Unchanged, 0},
    {10, u"IS_NULLABLE", BIT, false, 0, Value::YesFlag, 0},
    {11, u"DATA_TYPE", SMALLINT, true, 0, Value::OleDbDataType, 28},
    {14, u"CHARACTER_OCTET_LENGTH", INTEGER, true, 1, Value::Unchanged, 0},
    {15, u"NUMERIC_PRECISION", SMALLINT, true, 1, Value::Unchanged, 0},
};
// The rule columns arrive as numeric codes and leave as text, so description and value change
// together. They are described as nullable because a code without a text is delivered as null.
const Rewrite FOREIGN_KEYS[] = {
    {12, u"ORDINAL", INTEGER, true, 0, Value::Unchanged, 0},
    {13, u"UPDATE_RULE", WVARCHAR, false, 1, Value::RuleText, 0},
    {14, u"DELETE_RULE", WVARCHAR, false, 1, Value::RuleText, 0},
};
// The key sequence keeps the wrapped cells: how they fit the wider
// description is the data store's business.
const Rewrite PRIMARY_KEYS[] = {{6, u"ORDINAL", INTEGER, true, 0, Value::Unchanged, 0}};
// A null name leaves the column's description alone, so the type, sign and nullability given here
// go unused. Just the value changes: a source value of 1 is delivered as 2.
const Rewrite PROCEDURES[] = {{3, nullptr, 0, false, 0, Value::PlusOne, 0}};
// IS_NULLABLE of this table is a bit column already (its tag is the bit
// form): it is redescribed and its bit delivered as it is.
const Rewrite PROCEDURE_COLUMNS[] = {
    {7, u"ORDINAL_POSITION", INTEGER, true, 1, Value::Unchanged, 0},
    {8, u"IS_NULLABLE", BIT, false, 0, Value::Unchanged, 0},
    {9, u"DATA_TYPE", SMALLINT, true, 0, Value::OleDbDataType, 16},
    {12, u"CHARACTER_OCTET_LENGTH", INTEGER, true, 0, Value::Unchanged, 0},
    {13, u"NUMERIC_PRECISION", INTEGER, true, 0, Value::Unchanged, 0},
};

// Taking the array by reference keeps its bound, so a row added to a table is counted without
// further edits.
template <size_t Count> size_t CountOf(const Rewrite (&)[Count])
{
    return Count;
}

// The OLE DB text of an ODBC referential rule; null for RESTRICT (1) and any
// code OLE DB has no text for.
const char16_t* RuleText(int64_t code)
{
    switch (code)
    {
    case 0:
        return u"CASCADE";
    case 2:
        return u"SET NULL";
    case 3:
        return u"NO ACTION";
    case 4:
        return u"SET DEFAULT";
    default:
        return nullptr;
    }
}

} // namespace

TablePrivilegesSchemaResultAdapter::TablePrivilegesSchemaResultAdapter()
    : ColumnRewriteSchemaResultAdapter(TABLE_PRIVILEGES, CountOf(TABLE_PRIVILEGES))
{}
ColumnsSchemaResultAdapter::ColumnsSchemaResultAdapter()
    : ColumnRewriteSchemaResultAdapter(COLUMNS, CountOf(COLUMNS))
{}
ColumnPrivilegesSchemaResultAdapter::ColumnPrivilegesSchemaResultAdapter()
    : ColumnRewriteSchemaResultAdapter(COLUMN_PRIVILEGES, CountOf(COLUMN_PRIVILEGES))
{}
ForeignKeysSchemaResultAdapter::ForeignKeysSchemaResultAdapter()
    : ColumnRewriteSchemaResultAdapter(FOREIGN_KEYS, CountOf(FOREIGN_KEYS))
{}
PrimaryKeysSchemaResultAdapter::PrimaryKeysSchemaResultAdapter()
    : ColumnRewriteSchemaResultAdapter(PRIMARY_KEYS, CountOf(PRIMARY_KEYS))
{}
ProceduresSchemaResultAdapter::ProceduresSchemaResultAdapter()
    : ColumnRewriteSchemaResultAdapter(PROCEDURES, CountOf(PROCEDURES))
{}
ProcedureColumnsSchemaResultAdapter::ProcedureColumnsSchemaResultAdapter()
    : ColumnRewriteSchemaResultAdapter(PROCEDURE_COLUMNS, CountOf(PROCEDURE_COLUMNS))
{}

ColumnRewriteSchemaResultAdapter::~ColumnRewriteSchemaResultAdapter()
{
    for (auto& holder : m_holders)
    {
        delete holder.second;
    }
}

// Null means the table has no row for the column, and callers then treat it as a plain
// pass-through.
const Rewrite* ColumnRewriteSchemaResultAdapter::FindRewrite(uint16_t column) const
{
    for (size_t index = 0; index < m_count; ++index)
    {
        if (m_rewrites[index].m_column == column)
        {
            return &m_rewrites[index];
        }
    }
    return nullptr;
}

void ColumnRewriteSchemaResultAdapter::AttachResult(AutoPtr<IResult> result)
{
    // The holders and columns describe the previous result: they go first.
    for (auto& holder : m_holders)
    {
        delete holder.second;
    }
    m_holders.clear();
    m_columns.Reset();
    SetWrapped(std::move(result));

    // Taken after SetWrapped, so that it describes the new result. The holders below are typed
    // from it and not from m_columns: a referential rule is a number in the source even though it
    // is redescribed as text.
    IColumns* wrappedColumns = GetWrapped()->GetSelectColumns();
    for (size_t index = 0; index < m_count; ++index)
    {
        const Rewrite& rewrite = m_rewrites[index];
        if (nullptr == rewrite.m_name)
        {
            continue;
        }
        // Created at the first named rewrite. A table without one leaves m_columns null, and
        // GetSelectColumns then returns the wrapped result's own columns.
        if (m_columns.IsNull())
        {
            m_columns.Reset(new ColumnsMetadataAdapter(wrappedColumns));
        }
        m_columns->SetColumn(rewrite.m_column, MakeColumn(rewrite.m_name, rewrite.m_sqlType,
                                                          rewrite.m_isUnsigned, rewrite.m_nullable));
    }
    for (size_t index = 0; index < m_count; ++index)
    {
        const Rewrite& rewrite = m_rewrites[index];
        // Unchanged cells go directly into the caller's cell and need no holder.
        if (Value::Unchanged == rewrite.m_value)
        {
            continue;
        }
        std::vector<uint16_t> read = {rewrite.m_column};
        if (Value::OleDbDataType == rewrite.m_value)
        {
            read.push_back(rewrite.m_signednessColumn);
        }
        for (uint16_t column : read)
        {
            AutoPtr<SqlData> holder = SqlDataFactory::GetInstance()->MakeNewSqlData(
                wrappedColumns->GetColumn(column)->GetMetadata());
            // The map owns its cells through raw pointers. A new slot starts as null, which is
            // harmless to delete; a column listed by two rewrites has its earlier holder freed
            // here instead of leaked.
            SqlData*& slot = m_holders[column];
            delete slot;
            slot = holder.Detach();
        }
    }
}

IColumns* ColumnRewriteSchemaResultAdapter::GetSelectColumns()
{
    return m_columns.IsNull() ? GetWrapped()->GetSelectColumns() : m_columns.Get();
}

// Converting DATA_TYPE also reads the signedness column, so asking for the first asks for both.
// Withdrawing the need leaves the signedness column as it was, since the caller may want it for
// itself.
void ColumnRewriteSchemaResultAdapter::SetDataNeeded(uint16_t column, bool needed)
{
    GetWrapped()->SetDataNeeded(column, needed);
    const Rewrite* rewrite = FindRewrite(column);
    if ((nullptr != rewrite) && (Value::OleDbDataType == rewrite->m_value) && needed)
    {
        GetWrapped()->SetDataNeeded(rewrite->m_signednessColumn, true);
    }
}

// Returns the map's own cell, or null for a null source value. The cell is reused, so its contents
// last until the same column is fetched again or another result is attached. A column without a
// holder makes at() throw.
SqlData* ColumnRewriteSchemaResultAdapter::FetchWrapped(uint16_t column)
{
    SqlData* holder = m_holders.at(column);
    // Clears a null mark left by an earlier row before the cell is filled again.
    holder->SetNull(false);
    GetWrapped()->RetrieveData(column, holder, 0, -1);
    return holder->IsNull() ? nullptr : holder;
}

bool ColumnRewriteSchemaResultAdapter::RetrieveData(uint16_t column, SqlData* data, int64_t offset,
                                                    int64_t maxSize)
{
    const Rewrite* rewrite = FindRewrite(column);
    if ((nullptr == rewrite) || (Value::Unchanged == rewrite->m_value))
    {
        return GetWrapped()->RetrieveData(column, data, offset, maxSize);
    }
    const SqlData* wrapped = FetchWrapped(column);
    // A null source stays null whatever the conversion; without this check the conversions below
    // would read through a null pointer.
    if (nullptr == wrapped)
    {
        data->SetNull(true);
        return false;
    }
    switch (rewrite->m_value)
    {
    case Value::RuleText:
    {
        const char16_t* text = RuleText(DSIMetadataCellValue::ReadInteger(wrapped));
        if (nullptr == text)
        {
            data->SetNull(true);
            return false;
        }
        // The one conversion that passes on offset and maxSize, as a text can be asked for in
        // parts. The others write a whole integer.
        return DSITypeUtilities::OutputWStringData(orvel_wstring(text), data, offset, maxSize);
    }
    case Value::YesFlag:
        return DSIMetadataCellValue::WriteInteger(
            (orvel_wstring::FromCharData(*wrapped) == orvel_wstring(u"YES")) ? 1 : 0, data);
    case Value::PlusOne:
        return DSIMetadataCellValue::WriteInteger(DSIMetadataCellValue::ReadInteger(wrapped) + 1, data);
    case Value::OleDbDataType:
    default:
    {
        // The code is copied out before the second fetch. The signedness cell counts as signed
        // when it is null or 0 and as unsigned for any other number, which lets one ODBC code lead
        // to different OLE DB types.
        const int16_t sqlType = static_cast<int16_t>(DSIMetadataCellValue::ReadInteger(wrapped));
        const SqlData* signedness = FetchWrapped(rewrite->m_signednessColumn);
        const bool isSigned = (nullptr == signedness) || (0 == DSIMetadataCellValue::ReadInteger(signedness));
        return DSIMetadataCellValue::WriteInteger(SqlDataTypeUtilities::GetOleDbType(sqlType, isSigned),
                                                  data);
    }
    }
}

} // namespace DSI
} // namespace Orvel
