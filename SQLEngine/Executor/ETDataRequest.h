#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// The request record of every value read in the execution tree: the type
// wanted (or none), the holder that receives the value, the byte offset and
// the most bytes (-1: all) delivered for character and binary data. A request
// built empty owns nothing; when it owns its holder or type it deletes them.
class ETDataRequest
{
public:
    ETDataRequest() = default;
    ~ETDataRequest();

    ETDataRequest(const ETDataRequest&) = delete;
    ETDataRequest& operator=(const ETDataRequest&) = delete;

    Support::SqlTypeMetadata* GetMetadata() const noexcept { return m_metadata; }
    Support::SqlData* GetData() const noexcept { return m_data; }
    int64_t GetOffset() const noexcept { return m_offset; }
    int64_t GetMaxSize() const noexcept { return m_maxSize; }
    bool IsDefault() const noexcept { return m_useDefault; }

    // Refers to a caller's holder (not owned); the previously owned one goes.
    void SetData(Support::SqlData* data);
    // Sets the request up for the type: a new holder of its own for the
    // type's values; the type is owned when ownsMetadata says so. What the
    // request owned before goes.
    void SetMetadata(Support::SqlTypeMetadata* metadata, bool ownsMetadata);
    void SetOffset(int64_t offset) noexcept { m_offset = offset; }
    void SetMaxSize(int64_t maxSize) noexcept { m_maxSize = maxSize; }
    void SetUseDefault(bool useDefault) noexcept { m_useDefault = useDefault; }

private:
    void ReleaseOwned() noexcept;

    Support::SqlTypeMetadata* m_metadata = nullptr;
    Support::SqlData* m_data = nullptr;
    int64_t m_offset = 0;
    int64_t m_maxSize = 0;
    bool m_ownsData = false;
    bool m_ownsMetadata = false;
    bool m_useDefault = false;
};

} // namespace SQLEngine
} // namespace Orvel
