/*
 * Builds, copies and assigns the value holder of one call argument. Construction, copying and
 * assignment all go through SetUpRequest, which ties the request to the argument's type, lifts the
 * size limit and derives the folded type, so these three stay in step. The type object is shared
 * between copies, while each holder has its own request.
 */
#include "SQLEngine/DSIExt/DSIExtInputParameterValue.h"

#include "SQLEngine/AETree/SESqlEngineException.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

using namespace Orvel::Support;

namespace {

// The representative of a family of types.
TDWType FoldType(TDWType type)
{
    // Length variants fold into the fixed-length type of the same character set or binary kind, so
    // LONGVARCHAR gives CHAR but WLONGVARCHAR gives WCHAR. Types not listed stand for themselves.
    switch (type)
    {
    case TDW_SQL_VARCHAR:
    case TDW_SQL_LONGVARCHAR:
        return TDW_SQL_CHAR;
    case TDW_SQL_WVARCHAR:
    case TDW_SQL_WLONGVARCHAR:
        return TDW_SQL_WCHAR;
    case TDW_SQL_VARBINARY:
    case TDW_SQL_LONGVARBINARY:
        return TDW_SQL_BINARY;
    case TDW_SQL_DECIMAL:
        return TDW_SQL_NUMERIC;
    case TDW_SQL_FLOAT:
        return TDW_SQL_DOUBLE;
    default:
        return type;
    }
}

} // namespace

DSIExtInputParameterValue::DSIExtInputParameterValue(SqlTypeMetadata* argumentType, ETValueExpr* source,
                                                     bool flag)
    : m_source(source), m_sqlType(TDW_SQL_NOTYPE), m_flag(flag)
{
    // Checked first because SetUpRequest dereferences the type.
    if (nullptr == argumentType)
    {
        throw SEInvalidArgumentException("DSIExtInputParameterValue",
                                         "SQLEngine/DSIExt/DSIExtInputParameterValue.cpp", __LINE__);
    }
    SetUpRequest(argumentType);
}

DSIExtInputParameterValue::DSIExtInputParameterValue(const DSIExtInputParameterValue& other)
    : m_source(other.m_source), m_sqlType(other.m_sqlType), m_stateFlag(other.m_stateFlag),
      m_flag(other.m_flag)
{
    // Only the type is taken from the other request; data it holds is not carried over.
    SetUpRequest(other.m_request.GetMetadata());
}

DSIExtInputParameterValue& DSIExtInputParameterValue::operator=(const DSIExtInputParameterValue& other)
{
    if (this != &other)
    {
        // Done before the plain members, so if it throws, the source and both flags keep their old
        // values.
        SetUpRequest(other.m_request.GetMetadata());
        m_source = other.m_source;
        m_stateFlag = other.m_stateFlag;
        m_flag = other.m_flag;
    }
    return *this;
}

void DSIExtInputParameterValue::SetUpRequest(SqlTypeMetadata* argumentType)
{
    m_request.SetMetadata(argumentType, false);
    m_request.SetMaxSize(-1);
    m_sqlType = FoldType(argumentType->GetTDWType());
}

} // namespace SQLEngine
} // namespace Orvel
