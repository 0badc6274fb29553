/*
 * Turns a procedure parameter's description into a new type metadata object, which the caller
 * owns.
 */
#include "SQLEngine/DSIExt/DSIExtProcedureParameter.h"

#include "Support/TypedDataWrapper/SqlTypeMetadata.h"
#include "Support/TypedDataWrapper/SqlTypeMetadataFactory.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

AutoPtr<SqlTypeMetadata> DSIExtProcedureParameter::MakeTypeMetadata() const
{
    AutoPtr<SqlTypeMetadata> metadata =
        SqlTypeMetadataFactory::GetInstance()->MakeNewSqlTypeMetadata(m_sqlType, m_isUnsigned, 0);
    // The factory receives just the SQL type and signedness, so the remaining attributes are set
    // afterwards. Precision and scale narrow from uint16_t to int16_t, which keeps values up to
    // 32767.
    metadata->SetPrecision(static_cast<int16_t>(m_precision));
    metadata->SetScale(static_cast<int16_t>(m_scale));
    metadata->SetLengthOrIntervalPrecision(m_length);
    metadata->m_encoding = m_encoding;
    metadata->SetCustomTypeCode(m_customTypeCode);
    return metadata;
}

} // namespace SQLEngine
} // namespace Orvel
