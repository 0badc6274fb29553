#pragma once

#include <cstdint>

#include "Support/TypedDataWrapper/SqlData.h"
#include "Support/TypedDataWrapper/SqlTypeMetadata.h"

namespace Orvel {
namespace SQLEngine {

// The request record of every value read in the execution tree: the type
// wanted, the holder that receives the value, the byte offset and the most
// bytes (-1: all) delivered for character and binary data. A request built
// empty owns nothing; when it owns its holder or type it deletes them.
//
// The reader contract: set the holder's NULL flag; for character, wide and
// binary types copy the bytes from the offset, at most the maximum size, and
// answer true when bytes remain; for other types write the whole value and
// answer false.
class ETDataRequest
{
public:
    ETDataRequest() = default;
    // A request for the metadata's type with a holder of its own; with
    // ownCopy the request also owns a copy of the type. Null metadata raises
    // "InvalidArgument".
    ETDataRequest(Support::SqlTypeMetadata* metadata, bool ownCopy);
    ~ETDataRequest();

    ETDataRequest(const ETDataRequest&) = delete;
    ETDataRequest& operator=(const ETDataRequest&) = delete;

    Support::SqlTypeMetadata* GetMetadata() const noexcept { return m_metadata; }
    Support::SqlData* GetData() const noexcept { return m_data; }
    int64_t GetOffset() const noexcept { return m_offset; }
    int64_t GetMaxSize() const noexcept { return m_maxSize; }
    bool IsDefault() const noexcept { return m_useDefault; }
    bool OwnsData() const noexcept { return m_ownsData; }
    bool OwnsMetadata() const noexcept { return m_ownsMetadata; }

    // Takes the place of a request built by the constructor: offset and
    // maximum size become 0, use default false, the owned holder and type go.
    void SetMetadata(Support::SqlTypeMetadata* metadata, bool ownCopy);
    // An owned type of the ODBC SQL type code, marked unsigned, with an owned
    // holder; otherwise as SetMetadata.
    void SetType(int16_t sqlType);
    // Refers to a caller's holder (not owned); the previously owned one goes.
    void SetData(Support::SqlData* data);
    void SetOffset(int64_t offset) noexcept { m_offset = offset; }
    void SetMaxSize(int64_t maxSize) noexcept { m_maxSize = maxSize; }
    void SetUseDefault(bool useDefault) noexcept { m_useDefault = useDefault; }

    // Writes a non-NULL value's bytes into the holder by the reader contract
    // (character, wide and binary types from the offset, at most the maximum
    // size; other types whole); true when bytes remain.
    bool WriteValue(const void* bytes, uint32_t length);
    // Serves a whole value of the holder's type by the reader contract: its
    // NULL flag, and its bytes from the offset, at most the maximum size;
    // true when bytes remain.
    bool ServeWholeValue(const Support::SqlData& value);

private:
    void ReleaseOwned() noexcept;
    // Owns the type (when owned) and a new holder for it; the rest reset.
    void Install(Support::SqlTypeMetadata* metadata, bool ownsMetadata);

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
