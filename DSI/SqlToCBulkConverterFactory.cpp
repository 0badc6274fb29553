/*
 * Answers every request with an empty pointer, looking at neither the types nor the connection.
 */
#include "DSI/SqlToCBulkConverterFactory.h"

namespace Orvel {
namespace DSI {

Support::AutoPtr<ISqlToCBulkConverter> SqlToCBulkConverterFactory::CreateConverter(int16_t, int16_t)
{
    return Support::AutoPtr<ISqlToCBulkConverter>();
}

} // namespace DSI
} // namespace Orvel
