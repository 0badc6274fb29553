/*
 * Keeps one reusable value holder per text filter: the caller obtains it from GetFilterData, the
 * row's value is written into it, and a derived filter reads it back as text or bytes.
 */
#include "DSI/Client/DSIMetadataFilter.h"

#include "DSI/DSITextServices.h"
#include "Support/TypedDataWrapper/SqlDataFactory.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace DSI {

using namespace Orvel::Support;

namespace {

constexpr int16_t SQL_WVARCHAR_CODE = -9;

} // namespace

// Members initialize in declaration order. The metadata must stay declared first, since the holder
// is built from it and the encoding is read from it.
DSIMetadataFilter::DSIMetadataFilter(int32_t columnTag)
    : IMetadataFilter(columnTag),
      m_metadata(SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(SQL_WVARCHAR_CODE, false, 0)),
      m_data(SqlDataFactory::GetInstance()->MakeNewSqlData(m_metadata.Get())),
      m_encoding(m_metadata->m_encoding)
{}

DSIMetadataFilter::~DSIMetadataFilter()
{
    // The holder refers to the metadata: it goes first.
    m_data.Reset(nullptr);
}

SqlData* DSIMetadataFilter::GetFilterData()
{
    // The holder serves row after row, so the previous row's null flag and length are cleared
    // before the next value arrives.
    m_data->SetNull(false);
    m_data->SetLength(0);
    return m_data.Get();
}

orvel_wstring DSIMetadataFilter::GetRowText() const
{
    orvel_wstring text;
    if (!m_data->IsNull())
    {
        DSITextServices::GetStringConverter().ToWString(
            m_data->GetBuffer(), static_cast<int32_t>(m_data->GetLength()), m_encoding, text);
        if (text.IsNull())
        {
            text = u""; // an empty holder may have no buffer yet
        }
    }
    return text;
}

std::string DSIMetadataFilter::Encode(const orvel_wstring& text) const
{
    return text.ToString(m_encoding);
}

} // namespace DSI
} // namespace Orvel
