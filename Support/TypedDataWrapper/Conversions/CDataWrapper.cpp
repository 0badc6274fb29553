/*
 * Sets up a wrapper for one C type and readies it for the next value, reusing its metadata object
 * where possible.
 */
#include "Support/TypedDataWrapper/Conversions/CDataWrapper.h"

#include "Support/TypedDataWrapper/SqlCTypeMetadataFactory.h"

namespace Orvel {
namespace Support {

CDataWrapper::CDataWrapper(int16_t cType)
    : Metadata(SqlCTypeMetadataFactory::GetInstance()->MakeNewSqlCTypeMetadata(cType)),
      Data(nullptr),
      BufferLength(0),
      DataOffset(0),
      OutputLength(0),
      IsNull(false),
      HasBuffer(true)
{
}

void CDataWrapper::Reset(int16_t cType)
{
    Data = nullptr;
    DataOffset = 0;
    OutputLength = 0;
    IsNull = false;
    HasBuffer = true;
    SqlCTypeMetadataFactory* factory = SqlCTypeMetadataFactory::GetInstance();
    // The same type restores defaults in place; another type is first tried as a retype of the
    // existing object, and a new one is made only when that returns false or there is none. The
    // null tests come first because both calls dereference Metadata.
    if (!Metadata.IsNull() && Metadata->m_cType == cType)
    {
        factory->ResetTypeDefaults(*Metadata);
    }
    else if (Metadata.IsNull() || !factory->RetypeSqlCTypeMetadata(*Metadata, cType))
    {
        Metadata = factory->MakeNewSqlCTypeMetadata(cType);
    }
}

} // namespace Support
} // namespace Orvel
